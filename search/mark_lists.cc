/*
 * Keeps each buffer's mark lists, moves their marks as lines are removed or shifted, and converts
 * the lists to and from their little-endian stored form. MarkList holds marks in insertion order
 * with a name index and a highest-line bound, both rebuilt after any erase. EnsureMarkList creates
 * lists lazily and installs the single MarkStore listener, which forwards line events to every
 * list and routes snapshots through EncodeMarkList and DecodeMarkList. Two program-wide counters
 * number history marks and link serials.
 */
#include "search/mark_lists.h"

#include <algorithm>
#include <new>

#include "base/last_error.h"
#include "buffers/line_store.h"
#include "platform/byte_order.h"
#include "search/source_links.h"

namespace codalith {

namespace {

// Both counters start at 1; the history counter skips 0 when it wraps, while the 64-bit serial
// counter only increments.
uint32_t g_nextMarkIdentity = 1;
uint64_t g_nextLinkSerial = 1;

// List kinds are numbered from 1, so kind k lives in markLists[k - 1].
const std::unique_ptr<BufferAttachment>& Slot(const FileBuffer& b, MarkListKind kind) {
  return b.markLists[static_cast<std::size_t>(kind) - 1];
}

std::unique_ptr<BufferAttachment>& Slot(FileBuffer& b, MarkListKind kind) {
  return b.markLists[static_cast<std::size_t>(kind) - 1];
}

std::string HistoryName(uint32_t number) {
  return "#" + std::to_string(number);
}

// --- the stored form ---------------------------------------------------------------------------

void PutShort(std::string& out, std::string_view s) {
  // Names longer than 255 bytes are cut, so that the length fits the single prefix byte.
  s = s.substr(0, kMaxMarkNameLength);
  out.push_back(static_cast<char>(s.size()));
  out.append(s);
}

// A read past the end returns 0 or an empty string and makes ok() false for good, so a caller can
// read a whole record and check once.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool ok() const { return ok_; }
  bool done() const { return pos_ == bytes_.size(); }
  // Little-endian: the bytes 01 02 00 00 give 0x0201 = 513.
  uint32_t U32() {
    if (!Need(4)) return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
      v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes_[pos_ + i])) << (8 * i);
    pos_ += 4;
    return v;
  }
  uint8_t U8() {
    if (!Need(1)) return 0;
    return static_cast<uint8_t>(bytes_[pos_++]);
  }
  std::string Bytes(std::size_t n) {
    if (!Need(n)) return {};
    std::string s(bytes_.substr(pos_, n));
    pos_ += n;
    return s;
  }

 private:
  bool Need(std::size_t n) {
    // Comparing against the remaining size, rather than computing pos_ + n, cannot overflow for a
    // huge n; pos_ advances only after this test passes.
    if (!ok_ || bytes_.size() - pos_ < n) ok_ = false;
    return ok_;
  }
  std::string_view bytes_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

// Rejects the whole list on any error: a negative count, a short or over-long byte string, a mark
// of the wrong kind, a negative line, or a file index outside the table. File indexes wait until
// the table after the marks has been read.
std::optional<std::vector<Mark>> ParseMarks(const StoredMarkList& stored, MarkListKind list) {
  if (stored.count < 0) return std::nullopt;
  Reader in(stored.bytes);
  std::vector<Mark> marks;
  std::vector<int32_t> fileIndex;
  for (int32_t i = 0; i < stored.count && in.ok(); ++i) {
    Mark m;
    const uint8_t kind = in.U8();
    in.U8();
    in.U8();
    in.U8();
    m.line = static_cast<int32_t>(in.U32());
    m.column = in.U32();
    m.number = static_cast<int32_t>(in.U32());
    fileIndex.push_back(static_cast<int32_t>(in.U32()));
    m.name = in.Bytes(in.U8());
    m.otherName = in.Bytes(in.U8());
    // The links list accepts both kind 3 and kind 4; the other lists accept only their own kind
    // number.
    const bool fits =
        list == MarkListKind::Links ? (kind == 3 || kind == 4) : kind == static_cast<uint8_t>(list);
    if (!fits || m.line < 0) return std::nullopt;
    m.kind = static_cast<MarkKind>(kind);
    marks.push_back(std::move(m));
  }
  const uint32_t files = in.U32();
  std::vector<std::string> table;
  // The loop stops at the first failed read, so a huge `files` value cannot run on.
  for (uint32_t i = 0; i < files && in.ok(); ++i) {
    const uint32_t lo = in.U8();
    const uint32_t n = lo | (static_cast<uint32_t>(in.U8()) << 8);
    table.push_back(in.Bytes(n));
  }
  if (!in.ok() || !in.done()) return std::nullopt;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const int32_t f = fileIndex[i];
    // -1 means the mark has no file; any other negative index fails the list.
    if (f == -1) continue;
    if (f < 0 || static_cast<std::size_t>(f) >= table.size()) return std::nullopt;
    marks[i].file = table[static_cast<std::size_t>(f)];
  }
  return marks;
}

// The program-wide listener: marks follow the text of every buffer.
class MarkStore final : public LineListener {
 public:
  void LinesRemoved(FileBuffer& b, int32_t first, int32_t last) override {
    ForEachList(b, [&](MarkList& l) { l.LinesRemoved(first, last); });
  }
  void LinesShifted(FileBuffer& b, int32_t index, int32_t count) override {
    ForEachList(b, [&](MarkList& l) { l.LinesShifted(index, count); });
  }
  void BufferRestored(FileBuffer& b) override {
    // A text replaced whole (an outside change reloaded) may be shorter: marks past its end go.
    const int32_t lines = LineCount(b);
    ForEachList(b,
                [&](MarkList& l) { l.RemoveIf([&](const Mark& m) { return m.line >= lines; }); });
  }
  std::optional<StoredMarkList> SaveMarks(FileBuffer& b, int kind) override {
    // Only the three list kinds have a stored form; any other slot number yields no list.
    if (kind < 1 || kind > 3) return std::nullopt;
    return EncodeMarkList(b, static_cast<MarkListKind>(kind));
  }
  void RestoreMarks(FileBuffer& b, int kind, const std::optional<StoredMarkList>& stored) override {
    if (kind < 1 || kind > 3) return;
    DecodeMarkList(b, static_cast<MarkListKind>(kind), stored);
  }
  void BeforeCheckpoint(FileBuffer& b) override {
    // Links made while this file was closed connect before its text first changes, while
    // their recorded lines still name the lines they were made for.
    ConnectLinksInto(b);
  }

 private:
  template <typename F>
  static void ForEachList(FileBuffer& b, F f) {
    // Empty slots are skipped; the cast assumes every filled slot holds a MarkList.
    for (auto& slot : b.markLists)
      if (auto* l = static_cast<MarkList*>(slot.get())) f(*l);
  }
};

}  // namespace

// --- MarkList ----------------------------------------------------------------------------------

std::string MarkList::Key(MarkKind kind, std::string_view name) {
  // The kind byte comes first, so a bookmark and a history mark with the same name get different
  // keys.
  std::string key(1, static_cast<char>(kind));
  key.append(name);
  return key;
}

// Needed after any erase, because the marks after an erased one move down and their indexes in
// byName_ go stale.
void MarkList::Reindex() {
  byName_.clear();
  maxLine_ = -1;
  for (std::size_t i = 0; i < marks_.size(); ++i) {
    byName_[Key(marks_[i].kind, marks_[i].name)] = i;
    maxLine_ = std::max(maxLine_, marks_[i].line);
  }
}

const Mark* MarkList::Find(MarkKind kind, std::string_view name) const {
  const auto it = byName_.find(Key(kind, name));
  return it == byName_.end() ? nullptr : &marks_[it->second];
}

Mark* MarkList::Find(MarkKind kind, std::string_view name) {
  const auto it = byName_.find(Key(kind, name));
  return it == byName_.end() ? nullptr : &marks_[it->second];
}

// maxLine_ is only raised here, so replacing a mark with one on a lower line can leave it above
// the true highest line. As an upper bound it still keeps the early returns in LinesRemoved and
// LinesShifted correct. A replaced mark keeps its place in the order.
void MarkList::Put(Mark mark) {
  maxLine_ = std::max(maxLine_, mark.line);
  if (Mark* old = Find(mark.kind, mark.name)) {
    *old = std::move(mark);
    return;
  }
  byName_[Key(mark.kind, mark.name)] = marks_.size();
  marks_.push_back(std::move(mark));
}

bool MarkList::Remove(MarkKind kind, std::string_view name) {
  const auto it = byName_.find(Key(kind, name));
  if (it == byName_.end()) return false;
  marks_.erase(marks_.begin() + static_cast<std::ptrdiff_t>(it->second));
  Reindex();
  return true;
}

void MarkList::RemoveIf(const std::function<bool(const Mark&)>& drop) {
  const std::size_t before = marks_.size();
  marks_.erase(std::remove_if(marks_.begin(), marks_.end(), drop), marks_.end());
  if (marks_.size() != before) Reindex();
}

void MarkList::ForEachMark(const std::function<void(Mark&)>& change) {
  maxLine_ = -1;
  for (Mark& m : marks_) {
    change(m);
    maxLine_ = std::max(maxLine_, m.line);
  }
}

void MarkList::Clear() {
  marks_.clear();
  Reindex();
}

void MarkList::LinesRemoved(int32_t first, int32_t last) {
  // The range is inclusive, and nothing needs dropping when it starts past the highest mark.
  if (first > maxLine_) return;
  RemoveIf([&](const Mark& m) { return m.line >= first && m.line <= last; });
}

void MarkList::LinesShifted(int32_t index, int32_t count) {
  if (index > maxLine_) return;
  maxLine_ = -1;
  for (Mark& m : marks_) {
    if (m.line >= index) m.line = std::max(m.line + count, 0);
    maxLine_ = std::max(maxLine_, m.line);
  }
}

bool MarkList::WasConnected(uint64_t serial) const {
  return connected_.count(serial) != 0;
}

void MarkList::NoteConnected(uint64_t serial) {
  connected_.insert(serial);
}

int32_t MarkList::maxLine() const {
  return maxLine_;
}

// --- lists of a buffer -------------------------------------------------------------------------

MarkList* FindMarkList(const FileBuffer& b, MarkListKind kind) {
  return static_cast<MarkList*>(Slot(b, kind).get());
}

// Also installs the store listener, so any buffer with a list has its marks moved with its text.
// An allocation failure is reported through RaiseLowMemory and leaves the slot empty.
MarkList* EnsureMarkList(FileBuffer& b, MarkListKind kind) {
  InstallMarkStore();
  auto& slot = Slot(b, kind);
  if (!slot) {
    try {
      slot = std::make_unique<MarkList>();
    } catch (const std::bad_alloc&) {
      RaiseLowMemory();
      return nullptr;
    }
  }
  return static_cast<MarkList*>(slot.get());
}

bool SetBookmark(FileBuffer& b, std::string_view name, int32_t line, uint32_t column) {
  MarkList* l = EnsureMarkList(b, MarkListKind::Bookmarks);
  // An empty name is refused only after the list is made, so the list can exist without any
  // bookmark.
  if (!l || name.empty()) return false;
  Mark m;
  m.kind = MarkKind::Bookmark;
  // A line past the end marks the last line, and a negative line marks the first.
  m.line = std::clamp(line, 0, LastLineIndex(b));
  m.column = column;
  m.name = std::string(name.substr(0, kMaxMarkNameLength));
  l->Put(std::move(m));
  return true;
}

bool RemoveBookmark(FileBuffer& b, std::string_view name) {
  MarkList* l = FindMarkList(b, MarkListKind::Bookmarks);
  return l && l->Remove(MarkKind::Bookmark, name);
}

const Mark* MarkOnLine(const FileBuffer& b, MarkListKind list, int32_t line) {
  const MarkList* l = FindMarkList(b, list);
  if (!l) return nullptr;
  for (const Mark& m : l->marks())
    if (m.line == line) return &m;
  return nullptr;
}

std::optional<uint32_t> AddHistoryMark(FileBuffer& b, int32_t line, uint32_t column) {
  MarkList* l = EnsureMarkList(b, MarkListKind::History);
  if (!l) return std::nullopt;
  // The counter is never 0 here, since it starts at 1, skips 0 on wrap, and SetNextMarkIdentity
  // raises 0 to 1. The number is also kept as a name such as "#7", so Find can look it up.
  const uint32_t number = g_nextMarkIdentity++;
  if (g_nextMarkIdentity == 0) g_nextMarkIdentity = 1;
  Mark m;
  m.kind = MarkKind::History;
  m.line = line;
  m.column = column;
  m.name = HistoryName(number);
  m.number = static_cast<int32_t>(number);
  l->Put(std::move(m));
  return number;
}

const Mark* FindHistoryMark(const FileBuffer& b, uint32_t number) {
  const MarkList* l = FindMarkList(b, MarkListKind::History);
  return l ? l->Find(MarkKind::History, HistoryName(number)) : nullptr;
}

void RemoveHistoryMark(FileBuffer& b, uint32_t number) {
  if (MarkList* l = FindMarkList(b, MarkListKind::History))
    l->Remove(MarkKind::History, HistoryName(number));
}

uint32_t NextMarkIdentity() {
  return g_nextMarkIdentity;
}

void SetNextMarkIdentity(uint32_t next) {
  g_nextMarkIdentity = std::max<uint32_t>(next, 1);
}

uint64_t NewLinkSerial() {
  return g_nextLinkSerial++;
}

bool IsLiveBuffer(const FileBuffer* b) {
  const auto& all = AllFileBuffers();
  return b && std::find(all.begin(), all.end(), b) != all.end();
}

// --- stored form -------------------------------------------------------------------------------

namespace {

// Each mark becomes its kind, three zero bytes, four 32-bit fields and two short strings, followed
// by the file table; a file path is cut to 65535 bytes to fit its 16-bit length.
StoredMarkList EncodeMarks(const std::vector<Mark>& marks) {
  StoredMarkList out;
  std::vector<std::string> table;
  for (const Mark& m : marks) {
    int32_t file = -1;
    if (!m.file.empty()) {
      // Consecutive links to one file share its entry; the table stays short without a search.
      if (table.empty() || table.back() != m.file) table.push_back(m.file);
      file = static_cast<int32_t>(table.size()) - 1;
    }
    out.bytes.push_back(static_cast<char>(m.kind));
    out.bytes.append(3, '\0');
    AppendU32(out.bytes, static_cast<uint32_t>(m.line));
    AppendU32(out.bytes, m.column);
    AppendU32(out.bytes, static_cast<uint32_t>(m.number));
    AppendU32(out.bytes, static_cast<uint32_t>(file));
    PutShort(out.bytes, m.name);
    PutShort(out.bytes, m.otherName);
    ++out.count;
  }
  AppendU32(out.bytes, static_cast<uint32_t>(table.size()));
  for (const std::string& f : table) {
    const std::size_t n = std::min<std::size_t>(f.size(), 0xFFFF);
    out.bytes.push_back(static_cast<char>(n & 0xFF));
    out.bytes.push_back(static_cast<char>(n >> 8));
    out.bytes.append(f, 0, n);
  }
  return out;
}

}  // namespace

std::optional<StoredMarkList> EncodeMarkList(const FileBuffer& b, MarkListKind kind) {
  const MarkList* l = FindMarkList(b, kind);
  if (!l) return std::nullopt;
  return EncodeMarks(l->marks());
}

std::optional<StoredMarkList> ChangeStoredMarks(const StoredMarkList& stored, MarkListKind kind,
                                                const std::function<bool(Mark&)>& keep) {
  std::optional<std::vector<Mark>> marks = ParseMarks(stored, kind);
  if (!marks) return std::nullopt;
  std::vector<Mark> kept;
  for (Mark& m : *marks)
    if (keep(m)) kept.push_back(std::move(m));
  StoredMarkList out = EncodeMarks(kept);
  // Output equal to the input means `keep` dropped and changed nothing; a list that fails to parse
  // also gives nullopt.
  if (out.count == stored.count && out.bytes == stored.bytes) return std::nullopt;
  return out;
}

void DecodeMarkList(FileBuffer& b, MarkListKind kind, const std::optional<StoredMarkList>& stored) {
  std::optional<std::vector<Mark>> marks;
  if (stored) marks = ParseMarks(*stored, kind);
  // A list that parses creates the list if it is missing; otherwise an existing list is cleared
  // and no new one is made.
  MarkList* l = marks ? EnsureMarkList(b, kind) : FindMarkList(b, kind);
  if (!l) return;
  // The list object stays (it remembers which links were connected); its marks are replaced.
  l->Clear();
  if (!marks) return;
  const int32_t lines = LineCount(b);
  for (Mark& m : *marks) {
    // Marks past the buffer's current last line are dropped, which keeps every mark inside the
    // text.
    if (m.line >= lines) continue;
    // Link source serials exist only in memory, so each restored source gets a fresh one.
    if (m.kind == MarkKind::LinkSource) m.serial = NewLinkSerial();
    l->Put(std::move(m));
  }
}

// --- the listener ------------------------------------------------------------------------------

void InstallMarkStore() {
  // As a function-level static, the store registered with AddLineListener stays valid for the rest
  // of the program.
  static MarkStore store;
  static bool installed = false;
  if (installed) return;
  installed = true;
  AddLineListener(&store);
}

void ResetMarkStore() {
  g_nextMarkIdentity = 1;
}

}  // namespace codalith
