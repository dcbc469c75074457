/*
 * Stores a list of short byte strings, each with a 32-bit tag and optional fixed-size extra data,
 * in one contiguous byte block that, behind a 4-byte size, is also its file form. The block holds
 * a header of four 32-bit words (count, capacity with zero-byte and extra flags, bytes in use,
 * extra size), then an index of capacity slots of offset and tag, then entries of length byte,
 * text, optional zero byte and extra bytes. Inserts append entries at the end and shift index
 * slots, deletes close both gaps and rewrite offsets, and a longer Replace appends and leaves the
 * old entry dead. An empty block_ stands for the empty list.
 */
#include "base/stringlist.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include "base/last_error.h"
#include "platform/byte_order.h"

namespace codalith {
namespace {

constexpr std::size_t kCountWord = 0;
constexpr std::size_t kCapacityWord = 4;
constexpr std::size_t kInUseWord = 8;
constexpr std::size_t kExtraWord = 12;
// The capacity word keeps the slot count in its low bits under this mask, with the zero-byte and
// extra flags just above.
constexpr std::uint32_t kCapacityMask = 0x3FFF;
constexpr std::uint32_t kZeroByteFlag = 0x4000;
constexpr std::uint32_t kExtraFlag = 0x8000;
// Marks a list without extra data in the extra word.
constexpr std::uint32_t kNoExtra = 0xFFFFFFFF;
constexpr std::size_t kMaxBlockSize = 0xFFFFFFFF;

std::string_view CutShort(std::string_view text) {
  // Keys are cut to the longest storable length, so a longer key compares as its stored prefix
  // would.
  return text.substr(0, std::min(text.size(), kMaxShortStringLength));
}

// Cuts text to a short string and copies it into `buffer`, so that it survives changes of the
// block it may point into.
std::string_view CopyShort(std::string_view text, char (&buffer)[kMaxShortStringLength]) {
  const std::size_t n = std::min(text.size(), kMaxShortStringLength);
  // Skipped for empty text, whose data pointer may be null.
  if (n != 0) std::memmove(buffer, text.data(), n);
  return {buffer, n};
}

std::size_t IndexSlot(std::size_t i) {
  // Slot i holds the entry's offset word, with its tag word 4 bytes later.
  return kStringListHeaderSize + i * kStringListIndexEntrySize;
}

}  // namespace

int CompareBytes(std::string_view a, std::string_view b) {
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// ---- header access -------------------------------------------------------------------------

std::uint32_t StringList::Word(std::size_t offset) const {
  // No header yet: the answers match the header that Block synthesizes, so an empty list reads as
  // count 0, capacity 0, no extra.
  if (block_.size() < kStringListHeaderSize) {
    // The canonical empty list.
    if (offset == kInUseWord) return kStringListHeaderSize;
    if (offset == kExtraWord) return kNoExtra;
    return 0;
  }
  return LoadU32(block_.data() + offset);
}

void StringList::PutWord(std::size_t offset, std::uint32_t value) {
  // Writes need a real block; callers either run EnsureBlock or have already found a live entry.
  assert(offset + 4 <= block_.size());
  StoreU32(block_.data() + offset, value);
}

std::size_t StringList::Count() const {
  return Word(kCountWord);
}
std::size_t StringList::Capacity() const {
  return Word(kCapacityWord) & kCapacityMask;
}
bool StringList::HasZeroByte() const {
  return (Word(kCapacityWord) & kZeroByteFlag) != 0;
}
std::size_t StringList::ExtraSize() const {
  return (Word(kCapacityWord) & kExtraFlag) ? Word(kExtraWord) : 0;
}
std::size_t StringList::BytesInUse() const {
  return Word(kInUseWord);
}
std::size_t StringList::StringAreaStart() const {
  return IndexSlot(Capacity());
}

std::size_t StringList::EntrySize(std::size_t textLength) const {
  // With text length 5, the zero byte on and extra size 8, an entry takes 1 + 5 + 1 + 8 = 15
  // bytes.
  return 1 + textLength + (HasZeroByte() ? 1 : 0) + ExtraSize();
}

std::size_t StringList::OffsetOf(std::size_t i) const {
  return Word(IndexSlot(i));
}

std::size_t StringList::EntryBytes(std::size_t offset) const {
  // The length comes from the entry's first byte, so `offset` must point at a live entry.
  return EntrySize(block_[offset]);
}

bool StringList::EnsureBlock() {
  if (block_.size() >= kStringListHeaderSize) return true;
  try {
    // A zero header means count 0 and capacity 0, so strings start right after the header.
    block_.assign(kStringListHeaderSize, 0);
  } catch (const std::bad_alloc&) {
    RaiseLowMemory();
    return false;
  }
  PutWord(kInUseWord, kStringListHeaderSize);
  PutWord(kExtraWord, kNoExtra);
  return true;
}

bool StringList::Reserve(std::size_t size) {
  if (size <= block_.capacity()) return true;
  // Grow geometrically so that a run of appends copies the block only a few times; when the
  // generous size cannot be had, the exact size may still fit.
  const std::size_t generous = std::max(size, std::min(2 * block_.capacity(), kMaxBlockSize));
  try {
    block_.reserve(generous);
    return true;
  } catch (const std::bad_alloc&) {
  }
  try {
    block_.reserve(size);
    return true;
  } catch (const std::bad_alloc&) {
    RaiseLowMemory();
    return false;
  }
}

// ---- create, clear, accessors --------------------------------------------------------------

std::optional<StringList> StringList::Create(std::size_t reserveBytes, std::size_t capacity,
                                             std::size_t extraSize, bool zeroByte) {
  if (capacity > kStringListMaxCapacity || extraSize > kStringListMaxExtraSize) {
    return std::nullopt;
  }
  const std::size_t inUse = IndexSlot(capacity);
  StringList list;
  try {
    // The requested extra room is clamped so that the total cannot pass kMaxBlockSize.
    list.block_.reserve(inUse + std::min(reserveBytes, kMaxBlockSize - inUse));
    list.block_.assign(inUse, 0);
  } catch (const std::bad_alloc&) {
    RaiseLowMemory();
    return std::nullopt;
  } catch (const std::length_error&) {
    RaiseLowMemory();
    return std::nullopt;
  }
  std::uint32_t flags = static_cast<std::uint32_t>(capacity);
  if (zeroByte) flags |= kZeroByteFlag;
  if (extraSize != 0) flags |= kExtraFlag;
  list.PutWord(kCapacityWord, flags);
  list.PutWord(kInUseWord, static_cast<std::uint32_t>(inUse));
  list.PutWord(kExtraWord, extraSize != 0 ? static_cast<std::uint32_t>(extraSize) : kNoExtra);
  list.AssertInvariants();
  return list;
}

void StringList::Clear() {
  if (block_.empty()) return;
  const std::size_t inUse = StringAreaStart();
  // Drops every entry but keeps the index capacity.
  block_.resize(inUse);
  // Unused index slots are kept zero so that equal lists store equal bytes.
  std::fill(block_.begin() + kStringListHeaderSize, block_.end(), 0);
  PutWord(kCountWord, 0);
  PutWord(kInUseWord, static_cast<std::uint32_t>(inUse));
  AssertInvariants();
}

std::string_view StringList::String(std::size_t i) const {
  // An out-of-range index gives an empty view, the same as an empty string.
  if (i >= Count()) return {};
  const std::size_t offset = OffsetOf(i);
  if (offset >= block_.size()) return {};
  // The length is clamped to the bytes left in the block.
  const std::size_t length = std::min<std::size_t>(block_[offset], block_.size() - offset - 1);
  // The view points into block_, so any later change to the list can move or overwrite what it
  // shows.
  return {reinterpret_cast<const char*>(block_.data() + offset + 1), length};
}

std::int32_t StringList::Tag(std::size_t i) const {
  if (i >= Count()) return 0;
  return static_cast<std::int32_t>(Word(IndexSlot(i) + 4));
}

bool StringList::SetTag(std::size_t i, std::int32_t tag) {
  if (i >= Count()) return false;
  PutWord(IndexSlot(i) + 4, static_cast<std::uint32_t>(tag));
  return true;
}

std::span<std::uint8_t> StringList::Extra(std::size_t i) {
  // Dropping const here is valid because this overload is only reached through a non-const object.
  const auto view = std::as_const(*this).Extra(i);
  return {const_cast<std::uint8_t*>(view.data()), view.size()};
}

std::span<const std::uint8_t> StringList::Extra(std::size_t i) const {
  const std::size_t extra = ExtraSize();
  if (i >= Count() || extra == 0) return {};
  const std::size_t offset = OffsetOf(i);
  if (offset >= block_.size()) return {};
  // The extra data starts after the length byte, the text and the optional zero byte.
  const std::size_t start = offset + 1 + block_[offset] + (HasZeroByte() ? 1 : 0);
  if (start > block_.size() || block_.size() - start < extra) return {};
  return {block_.data() + start, extra};
}

// ---- insert, delete, replace, compact ------------------------------------------------------

bool StringList::Insert(std::size_t pos, std::string_view input, std::int32_t tag) {
  // Position Count() appends; any larger position is refused.
  if (pos > Count()) return false;
  // The text may be a view into this very block, which the reserve below can move.
  char copy[kMaxShortStringLength];
  const std::string_view text = CopyShort(input, copy);
  if (!EnsureBlock()) return false;
  const std::size_t count = Count();
  const std::size_t capacity = Capacity();
  std::size_t newCapacity = capacity;
  // A full index grows by kStringListGrowth slots, capped at the maximum; at the maximum, the
  // insert fails.
  if (count == capacity) {
    if (capacity == kStringListMaxCapacity) return false;
    newCapacity = std::min(capacity + kStringListGrowth, kStringListMaxCapacity);
  }
  const std::size_t growIndex = (newCapacity - capacity) * kStringListIndexEntrySize;
  const std::size_t entrySize = EntrySize(text.size());
  // Checked by subtraction so the size sum cannot overflow.
  if (block_.size() > kMaxBlockSize - growIndex - entrySize) return false;
  const std::size_t newSize = block_.size() + growIndex + entrySize;
  if (!Reserve(newSize)) return false;
  // From here on nothing allocates: the vector already holds newSize bytes of capacity.
  if (growIndex != 0) {
    const std::size_t areaStart = StringAreaStart();
    // New slots go at the index's end, which pushes the whole string area back, so every live
    // offset grows by growIndex.
    block_.insert(block_.begin() + static_cast<std::ptrdiff_t>(areaStart), growIndex, 0);
    for (std::size_t i = 0; i < count; ++i) {
      PutWord(IndexSlot(i), static_cast<std::uint32_t>(OffsetOf(i) + growIndex));
    }
    PutWord(kCapacityWord,
            (Word(kCapacityWord) & ~kCapacityMask) | static_cast<std::uint32_t>(newCapacity));
  }
  // The new entry always goes at the block's end, whatever its position; index order and storage
  // order are separate.
  const std::size_t offset = block_.size();
  block_.push_back(static_cast<std::uint8_t>(text.size()));
  block_.insert(block_.end(), text.begin(), text.end());
  block_.resize(offset + entrySize, 0);  // zero byte and zero-filled extra data
  // With count 3 and pos 1, slots 1 and 2 move to 2 and 3, freeing slot 1; the spare slot exists
  // because capacity now exceeds count.
  std::memmove(block_.data() + IndexSlot(pos + 1), block_.data() + IndexSlot(pos),
               (count - pos) * kStringListIndexEntrySize);
  PutWord(IndexSlot(pos), static_cast<std::uint32_t>(offset));
  PutWord(IndexSlot(pos) + 4, static_cast<std::uint32_t>(tag));
  PutWord(kCountWord, static_cast<std::uint32_t>(count + 1));
  PutWord(kInUseWord, static_cast<std::uint32_t>(block_.size()));
  AssertInvariants();
  return true;
}

bool StringList::Delete(std::size_t i) {
  const std::size_t count = Count();
  if (i >= count) return false;
  const std::size_t offset = OffsetOf(i);
  // The entry's bytes are measured before anything is erased.
  const std::size_t size = EntryBytes(offset);
  // The string's bytes first (they lie behind the index), then the index slot.
  block_.erase(block_.begin() + static_cast<std::ptrdiff_t>(offset),
               block_.begin() + static_cast<std::ptrdiff_t>(offset + size));
  // The entry lies after the index, so erasing it first leaves the slot's position unchanged.
  block_.erase(block_.begin() + static_cast<std::ptrdiff_t>(IndexSlot(i)),
               block_.begin() + static_cast<std::ptrdiff_t>(IndexSlot(i + 1)));
  PutWord(kCountWord, static_cast<std::uint32_t>(count - 1));
  // Decrementing the whole word lowers only the capacity bits, since the capacity there is at
  // least 1.
  PutWord(kCapacityWord, Word(kCapacityWord) - 1);  // capacity >= count > 0
  PutWord(kInUseWord, static_cast<std::uint32_t>(block_.size()));
  for (std::size_t k = 0; k + 1 < count; ++k) {
    const std::size_t old = OffsetOf(k);
    // With 8-byte slots and a 10-byte entry deleted at 100, an entry at 120 moves to 102 and one
    // at 60 moves to 52; slots from i on were already shifted down.
    const std::size_t moved = old - kStringListIndexEntrySize - (old > offset ? size : 0);
    PutWord(IndexSlot(k), static_cast<std::uint32_t>(moved));
  }
  AssertInvariants();
  return true;
}

bool StringList::Replace(std::size_t i, std::string_view input) {
  if (i >= Count()) return false;
  char copy[kMaxShortStringLength];
  const std::string_view text = CopyShort(input, copy);
  const std::size_t offset = OffsetOf(i);
  const std::size_t oldLength = block_[offset];
  const std::size_t zero = HasZeroByte() ? 1 : 0;
  const std::size_t extra = ExtraSize();
  // Equal or shorter text is rewritten in place; the bytes freed at the entry's end stay in the
  // block until a rebuild.
  if (text.size() <= oldLength) {
    // In place: the extra data moves down behind the shorter text; the tail becomes dead.
    std::uint8_t* entry = block_.data() + offset;
    // memmove because the old and new extra positions can overlap.
    std::memmove(entry + 1 + text.size() + zero, entry + 1 + oldLength + zero, extra);
    entry[0] = static_cast<std::uint8_t>(text.size());
    if (!text.empty()) std::memcpy(entry + 1, text.data(), text.size());
    if (zero) entry[1 + text.size()] = 0;
    AssertInvariants();
    return true;
  }
  // Longer text gets a fresh entry at the end; the old bytes stay, but no slot points to them.
  const std::size_t entrySize = EntrySize(text.size());
  if (block_.size() > kMaxBlockSize - entrySize) return false;
  if (!Reserve(block_.size() + entrySize)) return false;
  const std::size_t newOffset = block_.size();
  // The resize stays within the reserved capacity, so the old entry read by the memcpy below stays
  // where it was.
  block_.resize(newOffset + entrySize, 0);  // within the reserved capacity
  std::uint8_t* entry = block_.data() + newOffset;
  entry[0] = static_cast<std::uint8_t>(text.size());
  std::memcpy(entry + 1, text.data(), text.size());
  std::memcpy(entry + 1 + text.size() + zero, block_.data() + offset + 1 + oldLength + zero, extra);
  PutWord(IndexSlot(i), static_cast<std::uint32_t>(newOffset));
  PutWord(kInUseWord, static_cast<std::uint32_t>(block_.size()));
  AssertInvariants();
  return true;
}

void StringList::Compact() {
  const std::size_t count = Count();
  const std::size_t capacity = Capacity();
  // Only spare index slots are dropped here; dead string bytes remain.
  if (count == capacity) return;
  const std::size_t drop = (capacity - count) * kStringListIndexEntrySize;
  block_.erase(block_.begin() + static_cast<std::ptrdiff_t>(IndexSlot(count)),
               block_.begin() + static_cast<std::ptrdiff_t>(IndexSlot(capacity)));
  for (std::size_t i = 0; i < count; ++i) {
    // Every entry lies behind the index, so each offset falls by the dropped slots' size: with
    // 8-byte slots, 3 spare slots take 24 from each offset.
    PutWord(IndexSlot(i), static_cast<std::uint32_t>(OffsetOf(i) - drop));
  }
  PutWord(kCapacityWord,
          (Word(kCapacityWord) & ~kCapacityMask) | static_cast<std::uint32_t>(count));
  PutWord(kInUseWord, static_cast<std::uint32_t>(block_.size()));
  AssertInvariants();
}

// `keep` needs one flag per entry. The kept entries are copied in index order into a fresh block,
// which drops dead bytes; capacity shrinks by the number removed, so spare slots stay spare.
bool StringList::RebuildKeeping(const std::vector<bool>& keep) {
  const std::size_t count = Count();
  std::size_t kept = 0;
  std::size_t stringBytes = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (!keep[i]) continue;
    ++kept;
    stringBytes += EntryBytes(OffsetOf(i));
  }
  const std::size_t capacity = Capacity() - (count - kept);
  std::vector<std::uint8_t> fresh;
  try {
    // Only this reserve allocates; the copies below stay within it.
    fresh.reserve(IndexSlot(capacity) + stringBytes);
  } catch (const std::bad_alloc&) {
    RaiseLowMemory();
    return false;
  }
  // The header is copied for its extra word; count, flags and bytes in use are rewritten below.
  fresh.assign(block_.begin(), block_.begin() + kStringListHeaderSize);
  fresh.resize(IndexSlot(capacity), 0);
  std::size_t slot = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (!keep[i]) continue;
    const std::size_t offset = OffsetOf(i);
    // Each kept entry's new offset is the fresh block's size before it is appended.
    StoreU32(fresh.data() + IndexSlot(slot), static_cast<std::uint32_t>(fresh.size()));
    StoreU32(fresh.data() + IndexSlot(slot) + 4, static_cast<std::uint32_t>(Tag(i)));
    fresh.insert(fresh.end(), block_.begin() + static_cast<std::ptrdiff_t>(offset),
                 block_.begin() + static_cast<std::ptrdiff_t>(offset + EntryBytes(offset)));
    ++slot;
  }
  StoreU32(fresh.data() + kCountWord, static_cast<std::uint32_t>(kept));
  StoreU32(fresh.data() + kCapacityWord,
           (Word(kCapacityWord) & ~kCapacityMask) | static_cast<std::uint32_t>(capacity));
  StoreU32(fresh.data() + kInUseWord, static_cast<std::uint32_t>(fresh.size()));
  // The old block is replaced only once the fresh one is complete.
  block_.swap(fresh);
  AssertInvariants();
  return true;
}

// ---- searches and orderings ----------------------------------------------------------------

StringList::SearchResult StringList::BinarySearch(std::string_view key,
                                                  StringCompare compare) const {
  // The list must be sorted by the same compare. The search finds the first position whose string
  // is not less than the key: for a, c, c the key c gives 1 found, b gives 1 not found, and d
  // gives 3.
  key = CutShort(key);
  std::size_t low = 0;
  std::size_t high = Count();
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (compare(String(mid), key) < 0) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return {low, low < Count() && compare(String(low), key) == 0};
}

// Needs tags in ascending order; it finds the first slot whose tag is not below `tag`.
StringList::SearchResult StringList::BinarySearchTag(std::int32_t tag) const {
  std::size_t low = 0;
  std::size_t high = Count();
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (Tag(mid) < tag) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return {low, low < Count() && Tag(low) == tag};
}

std::optional<std::size_t> StringList::FindString(std::string_view text,
                                                  StringCompare compare) const {
  text = CutShort(text);
  for (std::size_t i = 0, n = Count(); i < n; ++i) {
    if (compare(String(i), text) == 0) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> StringList::FindTag(std::int32_t tag) const {
  for (std::size_t i = 0, n = Count(); i < n; ++i) {
    if (Tag(i) == tag) return i;
  }
  return std::nullopt;
}

// Sorts slot numbers and then permutes the slots; entries stay where they are, and equal strings
// keep their relative order.
bool StringList::Sort(StringCompare compare) {
  const std::size_t count = Count();
  if (count < 2) return true;
  std::vector<std::size_t> order;
  try {
    order.resize(count);
    for (std::size_t i = 0; i < count; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return compare(String(a), String(b)) < 0;
    });
  } catch (const std::bad_alloc&) {
    RaiseLowMemory();
    return false;
  }
  // Permute the index slots by copying the live part of the index once.
  std::vector<std::uint8_t> index;
  try {
    index.assign(block_.begin() + kStringListHeaderSize,
                 block_.begin() + static_cast<std::ptrdiff_t>(IndexSlot(count)));
  } catch (const std::bad_alloc&) {
    RaiseLowMemory();
    return false;
  }
  for (std::size_t i = 0; i < count; ++i) {
    // Slot i receives what was in slot order[i].
    std::memcpy(block_.data() + IndexSlot(i), index.data() + order[i] * kStringListIndexEntrySize,
                kStringListIndexEntrySize);
  }
  AssertInvariants();
  return true;
}

// Drops each string equal to the last one kept, so on a list sorted by the same compare, one of
// each remains; a, a, b, a keeps a, b, a.
bool StringList::RemoveNeighbouringDuplicates(StringCompare compare) {
  const std::size_t count = Count();
  if (count < 2) return true;
  std::vector<bool> keep;
  try {
    keep.assign(count, true);
  } catch (const std::bad_alloc&) {
    RaiseLowMemory();
    return false;
  }
  std::size_t last = 0;
  bool any = false;
  for (std::size_t i = 1; i < count; ++i) {
    if (compare(String(last), String(i)) == 0) {
      keep[i] = false;
      any = true;
    } else {
      last = i;
    }
  }
  // The block is rebuilt only when something was dropped.
  return !any || RebuildKeeping(keep);
}

void StringList::AddToTags(std::int32_t atOrAbove, std::int32_t delta) {
  for (std::size_t i = 0, n = Count(); i < n; ++i) {
    const std::int32_t tag = Tag(i);
    if (tag >= atOrAbove) {
      // Adding as unsigned makes overflow wrap instead of being undefined.
      SetTag(i, static_cast<std::int32_t>(static_cast<std::uint32_t>(tag) +
                                          static_cast<std::uint32_t>(delta)));
    }
  }
}

// ---- file form -----------------------------------------------------------------------------

std::vector<std::uint8_t> StringList::Block() const {
  // An empty list yields a header equal to Word's defaults.
  if (!block_.empty()) return block_;
  std::vector<std::uint8_t> header(kStringListHeaderSize, 0);
  StoreU32(header.data() + kInUseWord, kStringListHeaderSize);
  StoreU32(header.data() + kExtraWord, kNoExtra);
  return header;
}

bool StringList::AppendFileForm(std::vector<std::uint8_t>& out) const {
  try {
    const std::vector<std::uint8_t> block = Block();
    std::uint8_t size[4];
    // The file form is the block's size as a 4-byte word, then the block.
    StoreU32(size, static_cast<std::uint32_t>(block.size()));
    out.reserve(out.size() + 4 + block.size());
    out.insert(out.end(), size, size + 4);
    out.insert(out.end(), block.begin(), block.end());
  } catch (const std::bad_alloc&) {
    RaiseLowMemory();
    return false;
  }
  return true;
}

namespace {

// Checks an untrusted block against the layout invariants (see the header). Nothing past the
// block is read, whatever its words say.
StringListReadStatus ValidateBlock(std::span<const std::uint8_t> block) {
  const std::size_t size = block.size();
  if (size < kStringListHeaderSize) return StringListReadStatus::Invalid;
  const std::uint32_t count = LoadU32(block.data() + kCountWord);
  const std::uint32_t flags = LoadU32(block.data() + kCapacityWord);
  const std::uint32_t inUse = LoadU32(block.data() + kInUseWord);
  const std::uint32_t extraWord = LoadU32(block.data() + kExtraWord);
  // Unknown flag bits make the block invalid.
  if ((flags & ~(kCapacityMask | kZeroByteFlag | kExtraFlag)) != 0) {
    return StringListReadStatus::Invalid;
  }
  const std::size_t capacity = flags & kCapacityMask;
  const bool hasExtra = (flags & kExtraFlag) != 0;
  // The bytes-in-use word must match the actual size, and count cannot exceed capacity.
  if (inUse != size || count > capacity) return StringListReadStatus::Invalid;
  // The extra flag and the extra word must agree.
  if (hasExtra != (extraWord != kNoExtra)) return StringListReadStatus::Invalid;
  if (hasExtra && (extraWord == 0 || extraWord > kStringListMaxExtraSize)) {
    return StringListReadStatus::Invalid;
  }
  const std::size_t areaStart = IndexSlot(capacity);
  if (areaStart > size) return StringListReadStatus::Invalid;
  // Bytes every entry carries besides its length byte and text.
  const std::size_t fixed = ((flags & kZeroByteFlag) ? 1 : 0) + (hasExtra ? extraWord : 0);

  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  try {
    ranges.reserve(count);
  } catch (const std::bad_alloc&) {
    RaiseLowMemory();
    return StringListReadStatus::NoMemory;
  }
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t offset = LoadU32(block.data() + IndexSlot(i));
    // Each offset must lie in the string area, after the index.
    if (offset < areaStart || offset >= size) return StringListReadStatus::Invalid;
    const std::size_t length = block[offset];
    const std::size_t entry = 1 + length + fixed;
    // Compared as size - offset, so the check cannot overflow.
    if (size - offset < entry) return StringListReadStatus::Invalid;
    if ((flags & kZeroByteFlag) && block[offset + 1 + length] != 0) {
      return StringListReadStatus::Invalid;
    }
    ranges.emplace_back(offset, entry);
  }
  // Live entries must not share bytes: deleting one would otherwise cut into another.
  std::sort(ranges.begin(), ranges.end());
  for (std::size_t i = 1; i < ranges.size(); ++i) {
    // Sorted by offset, each entry must end at or before the next one starts; gaps of dead bytes
    // are allowed.
    if (ranges[i - 1].first + ranges[i - 1].second > ranges[i].first) {
      return StringListReadStatus::Invalid;
    }
  }
  return StringListReadStatus::Ok;
}

}  // namespace

StringListReadStatus StringList::ReadFileForm(std::span<const std::uint8_t> bytes,
                                              std::size_t* consumed) {
  if (bytes.size() < 4) return StringListReadStatus::Truncated;
  const std::size_t size = LoadU32(bytes.data());
  // At least 4 bytes are known to be present, so the subtraction cannot wrap.
  if (bytes.size() - 4 < size) return StringListReadStatus::Truncated;
  const std::span<const std::uint8_t> block = bytes.subspan(4, size);
  const StringListReadStatus status = ValidateBlock(block);
  if (status != StringListReadStatus::Ok) return status;
  try {
    // block_ is replaced only after validation, so a rejected block leaves the list as it was.
    block_.assign(block.begin(), block.end());
  } catch (const std::bad_alloc&) {
    RaiseLowMemory();
    return StringListReadStatus::NoMemory;
  }
  // `consumed` is set only on success, to the size word plus the block.
  if (consumed) *consumed = 4 + size;
  AssertInvariants();
  return StringListReadStatus::Ok;
}

StringListReadStatus StringList::ReadFileForm(std::string_view bytes, std::size_t* consumed) {
  return ReadFileForm(std::span<const std::uint8_t>(
                          reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                      consumed);
}

bool StringList::WriteFileForm(std::FILE* file) const {
  std::vector<std::uint8_t> bytes;
  if (!AppendFileForm(bytes)) return false;
  // Succeeds only when every byte is written.
  return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

StringListReadStatus StringList::ReadFileForm(std::FILE* file) {
  std::uint8_t sizeBytes[4];
  const std::size_t got = std::fread(sizeBytes, 1, 4, file);
  if (got != 4)
    return std::ferror(file) ? StringListReadStatus::IoError : StringListReadStatus::Truncated;
  const std::size_t size = LoadU32(sizeBytes);
  // Read in steps so that a lying byte count costs no more memory than the file holds.
  std::vector<std::uint8_t> bytes;
  try {
    bytes.assign(sizeBytes, sizeBytes + 4);
    constexpr std::size_t kStep = 64 * 1024;
    // Reads in 64 KiB steps until the announced size is in memory.
    while (bytes.size() - 4 < size) {
      const std::size_t want = std::min(kStep, size - (bytes.size() - 4));
      const std::size_t at = bytes.size();
      bytes.resize(at + want);
      const std::size_t n = std::fread(bytes.data() + at, 1, want, file);
      if (n != want) {
        return std::ferror(file) ? StringListReadStatus::IoError : StringListReadStatus::Truncated;
      }
    }
  } catch (const std::bad_alloc&) {
    RaiseLowMemory();
    return StringListReadStatus::NoMemory;
  }
  // The span overload reads the size word again and validates the block.
  return ReadFileForm(std::span<const std::uint8_t>(bytes));
}

// ---- comparison and invariants -------------------------------------------------------------

bool StringList::SameEntries(const StringList& other) const {
  // Content is compared, not bytes: dead bytes, spare slots and capacity make no difference.
  const std::size_t count = Count();
  if (count != other.Count() || ExtraSize() != other.ExtraSize()) return false;
  for (std::size_t i = 0; i < count; ++i) {
    if (String(i) != other.String(i) || Tag(i) != other.Tag(i)) return false;
    const auto a = Extra(i);
    const auto b = other.Extra(i);
    if (!std::equal(a.begin(), a.end(), b.begin(), b.end())) return false;
  }
  return true;
}

bool StringList::CheckInvariants() const {
  // An empty block is the canonical empty list.
  if (block_.empty()) return true;
  try {
    return ValidateBlock(block_) == StringListReadStatus::Ok;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void StringList::AssertInvariants() const {
#ifndef NDEBUG
  // The full check sorts every entry; keep debug builds usable with long lists.
  constexpr std::size_t kFullCheckLimit = 512;
  if (block_.empty()) return;
  // The cheap checks run for every size; ValidateBlock runs only up to the limit.
  assert(Count() <= Capacity() && BytesInUse() == block_.size());
  assert(StringAreaStart() <= block_.size());
  if (Count() <= kFullCheckLimit) assert(CheckInvariants());
#endif
}

}  // namespace codalith
