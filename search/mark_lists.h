#pragma once
// The mark lists of a buffer: positions anchored to its lines that move when lines are
// inserted or deleted above them and disappear with their line. Every buffer has up to three
// lists, made on first use and hung on the buffer (FileBuffer::markLists):
//
//   list 1  selection history   kind 1 marks: the positions the jump history records, each
//                               numbered from one program-wide counter
//   list 2  bookmarks           kind 2 marks: the user's named marks (Mark...)
//   list 3  source links        kind 3 link source marks and kind 4 link target marks
//                               (search/source_links.h)
//
// Invariants: within a list a name belongs to at most one mark of each kind; marks are kept in
// the order they were added; every mark's line lies within its buffer.
//
// The store is a line listener for the whole program (InstallMarkStore): it moves the marks
// with the text, writes the lists into undo snapshots and takes them back on undo, and answers
// the workspace and recovery files through the same stored form:
//
//   list   := i32 -1 (no list) | i32 count, u32 byteCount, byteCount bytes:
//             count × mark  := u8 kind, u8 0, u16 0, i32 line, u32 column, i32 number,
//                              i32 file (index into the file table, -1 for none),
//                              u8 n, n bytes name, u8 m, m bytes other name
//             u32 files, files × (u16 n, n bytes)          the file table
//
// All numbers little-endian. Reading trusts nothing: a list that does not parse is dropped.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "buffers/file_buffer.h"
#include "buffers/line_listener.h"

namespace codalith {

enum class MarkKind : uint8_t { History = 1, Bookmark = 2, LinkSource = 3, LinkTarget = 4 };
enum class MarkListKind : int { History = 1, Bookmarks = 2, Links = 3 };

inline constexpr std::size_t kMaxMarkNameLength = 255;

struct Mark {
  MarkKind kind = MarkKind::Bookmark;
  int32_t line = 0;
  uint32_t column = 0;
  std::string name;
  // Link marks: the file at the other end and the name of the mark there.
  std::string file;
  std::string otherName;
  // History marks: the sequence number; link marks: the other end's line when the link was
  // made.
  int32_t number = 0;
  // Link source marks: a number no other link of this run has (in memory only; a mark read
  // back from a stored list gets a new one).
  uint64_t serial = 0;
};

class MarkList final : public BufferAttachment {
 public:
  const std::vector<Mark>& marks() const { return marks_; }
  // The mark of that kind and name, or nullptr.
  const Mark* Find(MarkKind kind, std::string_view name) const;
  Mark* Find(MarkKind kind, std::string_view name);
  // Adds the mark, replacing one of the same kind and name.
  void Put(Mark mark);
  // Removes the mark of that kind and name; false when there was none.
  bool Remove(MarkKind kind, std::string_view name);
  void RemoveIf(const std::function<bool(const Mark&)>& drop);
  void Clear();
  // Lets `change` alter the marks' positions and their other ends (file, other name, number);
  // their kinds and names stay as they are.
  void ForEachMark(const std::function<void(Mark&)>& change);
  // The highest line a mark is on (-1 without marks).
  int32_t maxLine() const;
  // Marks follow the text.
  void LinesRemoved(int32_t first, int32_t last);
  void LinesShifted(int32_t index, int32_t count);

  // Links into this buffer already connected (by their serial): a target mark missing for one
  // of them was deleted with its line, and is not made again. Kept for the buffer's life,
  // never stored.
  bool WasConnected(uint64_t serial) const;
  void NoteConnected(uint64_t serial);

 private:
  static std::string Key(MarkKind kind, std::string_view name);
  void Reindex();

  std::vector<Mark> marks_;
  // Lookups stay cheap for lists of many thousand links (a search's results): marks by kind
  // and name, and the highest line any mark is on, so that lines appended below every mark
  // (results being listed) cost nothing.
  std::unordered_map<std::string, std::size_t> byName_;
  int32_t maxLine_ = -1;
  std::unordered_set<uint64_t> connected_;
};

// The buffer's list of that kind, or nullptr before its first mark.
MarkList* FindMarkList(const FileBuffer& buffer, MarkListKind kind);
// The list, made when missing. nullptr when memory ran out.
MarkList* EnsureMarkList(FileBuffer& buffer, MarkListKind kind);

// Bookmarks: set (replacing one of that name in the buffer; the line is clamped), remove.
bool SetBookmark(FileBuffer& buffer, std::string_view name, int32_t line, uint32_t column);
bool RemoveBookmark(FileBuffer& buffer, std::string_view name);
// The first mark of `kind` on the line, or nullptr.
const Mark* MarkOnLine(const FileBuffer& buffer, MarkListKind list, int32_t line);

// Selection-history marks: a new one numbered from the program-wide counter (its number, or
// nullopt when memory ran out), the mark of a number, removal.
std::optional<uint32_t> AddHistoryMark(FileBuffer& buffer, int32_t line, uint32_t column);
const Mark* FindHistoryMark(const FileBuffer& buffer, uint32_t number);
void RemoveHistoryMark(FileBuffer& buffer, uint32_t number);
// The counter the workspace and recovery files keep ("next mark identity").
uint32_t NextMarkIdentity();
void SetNextMarkIdentity(uint32_t next);

// A new link serial.
uint64_t NewLinkSerial();

// Whether `buffer` is still one of the line store's buffers (a pointer kept elsewhere may
// outlive its buffer).
bool IsLiveBuffer(const FileBuffer* buffer);

// The stored form of a list, and back (nullopt: no list; a list that does not parse is
// dropped).
std::optional<StoredMarkList> EncodeMarkList(const FileBuffer& buffer, MarkListKind kind);
void DecodeMarkList(FileBuffer& buffer, MarkListKind kind,
                    const std::optional<StoredMarkList>& stored);

// A stored list with `keep` applied to each mark (false drops it; it may change the other end's
// file); nullopt when nothing changed or the list does not parse. For the lists inside undo
// snapshots (buffers/undo.h RewriteSnapshotLinks).
std::optional<StoredMarkList> ChangeStoredMarks(const StoredMarkList& stored, MarkListKind kind,
                                                const std::function<bool(Mark&)>& keep);

// Registers the store as a line listener (once; later calls do nothing).
void InstallMarkStore();
// Tests: the counter back to 1.
void ResetMarkStore();

}  // namespace codalith
