#pragma once
// StringList: the program's general container of tagged short strings, kept in one block of
// bytes so that a whole list is copied, saved and loaded as one piece of memory.
//
// Block layout (all words 32-bit little-endian):
//
//   0   count            number of entries
//   4   capacity|flags   bits 0..13 index capacity; bit 14 every string is followed by a zero
//                        byte; bit 15 every string is followed by an extra data area; bits
//                        16..31 zero
//   8   bytes in use     header + index + string area (== the size of the block)
//   12  extra size       size of every entry's extra data area, or -1 (0xFFFFFFFF) when none
//   16  index            capacity pairs (offset of the entry's string from the block start,
//                        32-bit signed tag); only the first count pairs are live
//   16 + capacity * 8    string area, in no particular order; each live string is
//                        [length byte][text][zero byte if bit 14][extra area if bit 15]
//
// File form: a 32-bit byte count equal to bytes in use, followed by exactly those bytes.
//
// Invariants (CheckInvariants tests them; debug builds assert them after every mutation):
//   1. count <= capacity <= kStringListMaxCapacity, bytes in use == block size;
//   2. bit 15 is set exactly when the extra size word is not -1, and then
//      1 <= extra size <= kStringListMaxExtraSize;
//   3. every live entry lies wholly inside the string area, with its zero byte zero;
//   4. the byte ranges of the live entries are pairwise disjoint. The string area may also hold
//      dead bytes (left behind by a replace that had to append); they are never referenced.
// Blocks read from the file form are untrusted and are checked against all four before they
// are accepted, so the accessors can rely on them; the accessors still bound every read by the
// block and answer empty/0 for positions past the count.
//
// Strings are byte strings of at most kMaxShortStringLength (255) bytes; longer input is cut
// to its first 255 bytes (a cut may split a UTF-8 sequence). Text with an embedded NUL is
// stored as it is; a zero-terminated C string converts to std::string_view at its NUL.
//
// Operations that grow the block catch std::bad_alloc, raise the low-memory state, leave the
// list unchanged and return false. Views and spans returned by the accessors stay valid until
// the next operation that changes the list.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace codalith {

inline constexpr std::size_t kMaxShortStringLength = 255;
inline constexpr std::size_t kStringListHeaderSize = 16;
inline constexpr std::size_t kStringListIndexEntrySize = 8;
inline constexpr std::size_t kStringListMaxCapacity = 0x3FFF;  // fits bits 0..13
inline constexpr std::size_t kStringListGrowth = 10;           // index entries added when full
// Largest extra data area per entry; a bigger value in a stored header is refused, since no
// list of the program uses more and it would let a corrupt header demand huge allocations.
inline constexpr std::size_t kStringListMaxExtraSize = 0xFFFF;

// A string ordering: negative, zero or positive like memcmp.
using StringCompare = int (*)(std::string_view, std::string_view);
// Byte-wise ordering (the default of the searches and the sort).
int CompareBytes(std::string_view a, std::string_view b);

// Outcome of reading a list in its file form.
enum class StringListReadStatus {
  Ok,
  Truncated,  // fewer bytes than the byte count announces (or not even the count)
  Invalid,    // the block breaks the layout: header words, capacity, offsets or lengths
  NoMemory,   // the block could not be allocated
  IoError,    // the file could not be read
};

class StringList {
 public:
  // An empty list: capacity 0, no zero bytes, no extra data. Does not allocate.
  StringList() noexcept = default;

  // create: a list with room for `capacity` index entries and `reserveBytes` of strings
  // reserved. extraSize 0 means no extra data area. Fails (nullopt) when out of memory or when
  // capacity or extraSize exceed the layout's limits.
  static std::optional<StringList> Create(std::size_t reserveBytes, std::size_t capacity,
                                          std::size_t extraSize = 0, bool zeroByte = false);

  // clear: count 0; the capacity and the flags stay.
  void Clear();

  std::size_t Count() const;
  std::size_t Capacity() const;
  bool HasZeroByte() const;
  // Size of every entry's extra data area, 0 when the list has none.
  std::size_t ExtraSize() const;
  std::size_t BytesInUse() const;

  // Accessors; positions at or past Count() give an empty string, tag 0 and an empty span.
  std::string_view String(std::size_t i) const;
  std::int32_t Tag(std::size_t i) const;
  bool SetTag(std::size_t i, std::int32_t tag);
  std::span<std::uint8_t> Extra(std::size_t i);
  std::span<const std::uint8_t> Extra(std::size_t i) const;

  // insert at pos (0..Count()); the later entries move down by one. When the index is full it
  // grows by kStringListGrowth entries. The new extra data area (if any) is zero-filled.
  // Fails when out of memory, when pos > Count() or when the index is at its maximum.
  bool Insert(std::size_t pos, std::string_view text, std::int32_t tag);
  bool Append(std::string_view text, std::int32_t tag) { return Insert(Count(), text, tag); }

  // delete: removes the index entry (the capacity shrinks by one) and the string's bytes.
  bool Delete(std::size_t i);

  // replace the string of entry i, keeping its tag and extra data. A string not longer than the
  // old one is written in place; a longer one is appended and the old bytes become dead.
  bool Replace(std::size_t i, std::string_view text);

  // compact: trim the index capacity to the count.
  void Compact();

  struct SearchResult {
    std::size_t position;  // the first entry not ordered before the key: found or insert here
    bool found;
  };
  // Binary search in a list sorted by `compare`.
  SearchResult BinarySearch(std::string_view key, StringCompare compare = CompareBytes) const;
  // Binary search in a list kept in ascending (signed) tag order.
  SearchResult BinarySearchTag(std::int32_t tag) const;
  // Linear searches: the first entry whose string compares equal / whose tag equals.
  std::optional<std::size_t> FindString(std::string_view text,
                                        StringCompare compare = CompareBytes) const;
  std::optional<std::size_t> FindTag(std::int32_t tag) const;

  // Stable sort of the entries by string (tags and extra data go with their strings).
  bool Sort(StringCompare compare = CompareBytes);
  // Removes every entry that compares equal to the entry kept just before it.
  bool RemoveNeighbouringDuplicates(StringCompare compare = CompareBytes);
  // Adds delta (wrapping at 32 bits) to every tag >= atOrAbove.
  void AddToTags(std::int32_t atOrAbove, std::int32_t delta);

  // The file form. Appending can only fail for lack of memory.
  bool AppendFileForm(std::vector<std::uint8_t>& out) const;
  // Reads one list in the file form from the start of `bytes`; on Ok replaces this list and sets
  // *consumed to the bytes read (4 + byte count). Otherwise this list is unchanged.
  StringListReadStatus ReadFileForm(std::span<const std::uint8_t> bytes,
                                    std::size_t* consumed = nullptr);
  StringListReadStatus ReadFileForm(std::string_view bytes, std::size_t* consumed = nullptr);
  // Stream forms, at the file's current position (lists stored inside larger files).
  bool WriteFileForm(std::FILE* file) const;
  StringListReadStatus ReadFileForm(std::FILE* file);

  // The block as it would be stored (the bytes after the byte count).
  std::vector<std::uint8_t> Block() const;

  // Equal entry by entry: strings, tags and extra data (the layout of the blocks may differ).
  bool SameEntries(const StringList& other) const;

  // Whether the block satisfies the invariants above.
  bool CheckInvariants() const;

 private:
  std::uint32_t Word(std::size_t offset) const;
  void PutWord(std::size_t offset, std::uint32_t value);
  std::size_t StringAreaStart() const;
  std::size_t EntrySize(std::size_t textLength) const;
  std::size_t OffsetOf(std::size_t i) const;
  std::size_t EntryBytes(std::size_t offset) const;
  bool EnsureBlock();
  // Makes room for a block of `size` bytes; false (block unchanged) when out of memory.
  bool Reserve(std::size_t size);
  // Replaces the block by a fresh one holding the entries whose keep flag is set, the capacity
  // shrunk by the number dropped and no dead bytes. Allocates first; unchanged on failure.
  bool RebuildKeeping(const std::vector<bool>& keep);
  void AssertInvariants() const;

  // Empty means the canonical empty list (never allocated or moved from).
  std::vector<std::uint8_t> block_;
};

}  // namespace codalith
