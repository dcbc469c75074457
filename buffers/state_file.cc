// Encoding and decoding of the workspace and recovery files; the layout is drawn in
// state_file.h. The decoder reads from a bounded cursor: every field is checked to lie inside
// the file (and inside its section) before it is used.

#include "buffers/state_file.h"

#include <cstring>
#include <new>

#include "platform/byte_order.h"
#include "storage/disk_file_table.h"

namespace codalith {
namespace {

// Header field offsets.
constexpr uint32_t kOffWriter = 4;
// These are offsets inside the fixed header. The section fields hold absolute offsets that
// EncodeStateFile stores as it appends each section, and Decode rejects any offset that falls
// inside the header.
constexpr uint32_t kOffOldest = 8;
constexpr uint32_t kOffFlags = 12;
constexpr uint32_t kOffScratchFile = 16;
constexpr uint32_t kOffScratchPath = 20;
constexpr uint32_t kOffProject = 276;
constexpr uint32_t kOffCurrent = 532;
constexpr uint32_t kOffBufferCount = 788;
constexpr uint32_t kOffWindowCount = 792;
constexpr uint32_t kOffNextMark = 812;
constexpr uint32_t kOffRecorder = 928;
constexpr uint32_t kOffSelHistory = 932;
constexpr uint32_t kOffListSearch = 936;
constexpr uint32_t kOffSymbolFilter = 944;
constexpr uint32_t kOffSymbolFilterSize = 948;
constexpr uint32_t kOffPending = 952;
constexpr uint32_t kOffSearch = 956;
constexpr uint32_t kOffReplacement = 960;
constexpr uint32_t kOffLink = 964;
constexpr uint32_t kOffBuffers = 968;
constexpr uint32_t kOffBuffersSize = 972;
constexpr uint32_t kOffWindows = 976;
constexpr uint32_t kOffWindowsSize = 980;
constexpr uint32_t kOffDialogHistory = 992;
constexpr uint32_t kOffDialogHistorySize = 996;

// BufferEntry field offsets.
constexpr uint32_t kEntFlags = 0;
// kEntSize holds the length of the variable block (stored text and mark lists) written right after
// the entry's fixed kBufferEntrySize bytes.
constexpr uint32_t kEntSize = 4;
constexpr uint32_t kEntIdentity = 8;
constexpr uint32_t kEntBacking = 12;
constexpr uint32_t kEntTime = 16;
constexpr uint32_t kEntName = 24;
constexpr uint32_t kEntDisplay = 280;
constexpr uint32_t kEntUndo = 536;
constexpr uint32_t kEntCopy = 792;

// A short string stores its length in one byte, so it carries at most 255 bytes; a 300-byte search
// pattern is written as its first 255.
constexpr uint32_t kMaxShortString = 255;
constexpr uint32_t kMaxPendingLine = 0xFFFF;

// Copies at most kStateNameField - 1 bytes and stops before an embedded zero ("ab\0cd" is written
// as "ab"). In a zero-filled field the name therefore always ends in a zero byte, which GetName
// relies on.
void PutName(std::string& out, uint32_t at, std::string_view name) {
  size_t n = std::min<size_t>(name.size(), kStateNameField - 1);
  n = std::min(n, name.find('\0') == std::string_view::npos ? n : name.find('\0'));
  std::memcpy(out.data() + at, name.data(), n);
}

void PutU32At(std::string& out, uint32_t at, uint32_t v) {
  StoreU32(out.data() + at, v);
}

void AppendShortString(std::string& out, std::string_view s) {
  size_t n = std::min<size_t>(s.size(), kMaxShortString);
  out.push_back(static_cast<char>(n));
  out.append(s.data(), n);
}

// Writes exactly `size` bytes: a shorter block is padded with zeros and a longer one is cut, so a
// fixed section keeps its length.
void AppendBlock(std::string& out, std::string_view block, size_t size) {
  size_t n = std::min(block.size(), size);
  out.append(block.data(), n);
  out.append(size - n, '\0');
}

// A bounded reader over [at, end) of the file's bytes; the first failure sticks.
class Cursor {
 public:
  // The end is clamped to the bytes given, and a start past that end fails the cursor at once, so
  // every later read returns nothing.
  Cursor(std::string_view bytes, uint64_t at, uint64_t end)
      : bytes_(bytes), at_(at), end_(std::min<uint64_t>(end, bytes.size())) {
    if (at > end_) ok_ = false;
  }
  bool ok() const { return ok_; }
  uint64_t at() const { return at_; }
  uint64_t left() const { return ok_ ? end_ - at_ : 0; }
  // Compares n with the bytes left instead of adding n to the position, so a huge n cannot wrap
  // around; once the cursor has failed, every later Take fails too.
  bool Take(uint64_t n, std::string_view* out) {
    if (!ok_ || n > end_ - at_) {
      ok_ = false;
      return false;
    }
    *out = bytes_.substr(at_, n);
    at_ += n;
    return true;
  }
  uint32_t U32() {
    std::string_view v;
    return Take(4, &v) ? LoadU32(v.data()) : 0;
  }
  uint16_t U16() {
    std::string_view v;
    return Take(2, &v) ? LoadU16(v.data()) : 0;
  }
  uint8_t U8() {
    std::string_view v;
    return Take(1, &v) ? static_cast<uint8_t>(v[0]) : 0;
  }
  std::string ShortString() {
    uint8_t n = U8();
    std::string_view v;
    return Take(n, &v) ? std::string(v) : std::string();
  }
  void Fail() { ok_ = false; }

 private:
  std::string_view bytes_;
  uint64_t at_;
  uint64_t end_;
  bool ok_ = true;
};

// A name field: up to its first zero byte, and never past the field's last byte.
std::string GetName(std::string_view field) {
  // A field with no zero byte loses its last byte, the same limit PutName keeps when writing.
  size_t n = field.find('\0');
  if (n == std::string_view::npos) n = field.size() - 1;
  return std::string(field.substr(0, n));
}

std::optional<StoredMarkList> ReadMarks(Cursor& in) {
  // A count of -1 is the 0xFFFFFFFF word that AppendStoredMarks writes for an absent list; it
  // reads back as nothing without failing the cursor, while any other negative count is damage.
  int32_t count = static_cast<int32_t>(in.U32());
  if (!in.ok() || count == -1) return std::nullopt;
  if (count < 0) {
    in.Fail();
    return std::nullopt;
  }
  StoredMarkList m;
  m.count = count;
  uint32_t n = in.U32();
  std::string_view v;
  // When the bytes run out, the cursor fails and the caller sees it through ok(), even though a
  // list is returned.
  if (in.Take(n, &v)) m.bytes.assign(v);
  return m;
}

// `listedFrom`: the backing file of a text whose loaded runs list no lines, else nothing.
bool ReadText(Cursor& in, StoredText& t, std::optional<int32_t> listedFrom) {
  uint32_t bytes = in.U32();
  uint32_t count = in.U32();
  uint32_t capacity = in.U32();
  uint32_t size = in.U32();
  // The run-table header must agree with itself: for 3 entries the byte count is 3 * 12 + 12 = 48
  // and the capacity equals the count. A count of 0 would lack the sentinel.
  if (!in.ok() || size != kLineRunSize || count == 0 || capacity != count ||
      static_cast<uint64_t>(count) * kLineRunSize + 12 != bytes ||
      static_cast<uint64_t>(count) * kLineRunSize > in.left())
    return false;
  std::string_view raw;
  if (!in.Take(static_cast<uint64_t>(count) * kLineRunSize, &raw)) return false;
  auto& e = t.runs.entries();
  e.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    const char* p = raw.data() + static_cast<size_t>(i) * kLineRunSize;
    e[i].firstLine = LoadU32(p);
    e[i].flagsAndFile = LoadU32(p + 4);
    e[i].offset = LoadU32(p + 8);
  }
  uint32_t n = in.U32();
  // Five bytes a line: a count larger than what is left is damage, not a reason to allocate.
  if (!in.ok() || n > 0x7FFFFFFFu || static_cast<uint64_t>(n) * 5 > in.left()) return false;
  std::string_view lens, ends;
  if (!in.Take(static_cast<uint64_t>(n) * 4, &lens) || !in.Take(n, &ends)) return false;
  t.lines.Clear();
  t.lines.Reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t length = LoadU32(lens.data() + 4ull * i);
    const uint8_t end = static_cast<uint8_t>(ends[i]);
    if (end > 2 || length < LineEndBytes(static_cast<LineEnd>(end))) return false;
    t.lines.PushBack(length, static_cast<LineEnd>(end));
  }
  // With listedFrom, the table is checked against its own sentinel, and the listed runs are then
  // counted against n below; without it, the table must cover exactly the n stored lines.
  if (!t.runs.Check(listedFrom ? t.runs.sentinel().firstLine : n)) return false;
  if (listedFrom) {
    uint64_t listed = 0;
    for (size_t i = 0; i + 1 < t.runs.size(); ++i)
      if (ListsLines(t.runs[i], *listedFrom)) listed += t.runs.RunEnd(i) - t.runs[i].firstLine;
    if (listed != n) return false;
  }
  // Only the flag bits the store uses, and file numbers the disk-file table can hold.
  int pending = 0;
  for (const LineRun& r : t.runs.entries()) {
    if ((r.flagsAndFile & 0xFF) & ~(kRunPending | kRunChanged)) return false;
    if ((r.flagsAndFile >> 24) != 0) return false;
    if (r.pending()) ++pending;
  }
  return pending <= 1;
}

bool ReadBufferEntry(Cursor& in, bool recovery, StateBufferEntry& b) {
  std::string_view e;
  // The fixed part is read first. Its size field then bounds a sub-cursor over the variable block,
  // so text and marks can never read into the next entry.
  if (!in.Take(kBufferEntrySize, &e)) return false;
  b.flags = LoadU32(e.data() + kEntFlags);
  uint32_t size = LoadU32(e.data() + kEntSize);
  b.identity = static_cast<int32_t>(LoadU32(e.data() + kEntIdentity));
  b.backingFile = static_cast<int32_t>(LoadU32(e.data() + kEntBacking));
  b.lastWrite = LoadU64(e.data() + kEntTime);
  b.name = GetName(e.substr(kEntName, kStateNameField));
  b.displayName = GetName(e.substr(kEntDisplay, kStateNameField));
  b.undoFile = GetName(e.substr(kEntUndo, kStateNameField));
  b.privateCopy = GetName(e.substr(kEntCopy, kStateNameField));
  if (b.backingFile < -1 || b.backingFile >= kDiskFileSlots) return false;
  if (size > in.left()) return false;
  std::string_view block;
  if (!in.Take(size, &block)) return false;
  Cursor d(block, 0, block.size());
  // Only a recovery file stores text: for a dirty buffer, or for a clip buffer that has no backing
  // file.
  bool hasText =
      recovery && ((b.flags & kEntryDirty) || ((b.flags & kEntryClip) && b.backingFile == -1));
  const bool fromFile = (b.flags & kEntryLinesFromFile) != 0;
  // Lines taken from the backing file are accepted only with stored text and a backing file to
  // read them from.
  if (fromFile && (!hasText || b.backingFile == -1)) return false;
  if (hasText) {
    b.text.emplace();
    if (!ReadText(d, *b.text, fromFile ? std::optional<int32_t>(b.backingFile) : std::nullopt))
      return false;
  }
  // Each mark slot is read in turn; a failure in one fails the cursor and the check below.
  for (auto& m : b.marks) m = ReadMarks(d);
  // The block must be used up exactly, so trailing bytes count as damage.
  return d.ok() && d.left() == 0;
}

bool ReadWindowEntry(std::string_view e, StateWindowEntry& w) {
  // The words are read in the order AppendWindowEntry writes them: 27 words over the first 108
  // bytes of the entry.
  auto i32 = [&](uint32_t at) { return static_cast<int32_t>(LoadU32(e.data() + at)); };
  w.identity = i32(0);
  w.buffer = i32(4);
  for (int i = 0; i < 2; ++i) w.links[i] = i32(8 + 4 * i);
  for (int i = 0; i < 4; ++i) w.rect[i] = i32(16 + 4 * i);
  for (int i = 0; i < 4; ++i) w.layout[i] = i32(32 + 4 * i);
  for (int i = 0; i < 10; ++i) w.selection[i] = i32(48 + 4 * i);
  w.topLine = i32(88);
  w.leftColumn = i32(92);
  w.flags = static_cast<uint32_t>(i32(96));
  for (int i = 0; i < 2; ++i) w.pane[i] = i32(100 + 4 * i);
  return true;
}

void AppendWindowEntry(std::string& out, const StateWindowEntry& w) {
  size_t start = out.size();
  AppendU32(out, static_cast<uint32_t>(w.identity));
  AppendU32(out, static_cast<uint32_t>(w.buffer));
  for (int32_t v : w.links) AppendU32(out, static_cast<uint32_t>(v));
  for (int32_t v : w.rect) AppendU32(out, static_cast<uint32_t>(v));
  for (int32_t v : w.layout) AppendU32(out, static_cast<uint32_t>(v));
  for (int32_t v : w.selection) AppendU32(out, static_cast<uint32_t>(v));
  AppendU32(out, static_cast<uint32_t>(w.topLine));
  AppendU32(out, static_cast<uint32_t>(w.leftColumn));
  AppendU32(out, w.flags);
  for (int32_t v : w.pane) AppendU32(out, static_cast<uint32_t>(v));
  out.append(start + kWindowEntrySize - out.size(), '\0');
}

// The section at the offset stored at `field` runs to `end`; a zero offset is no section.
bool SectionAt(std::string_view bytes, uint32_t offset, uint64_t size, std::string_view* out) {
  // The offset must lie past the header, and the size is compared with what is left after the
  // offset, so the sum cannot overflow.
  if (offset < kStateHeaderSize || offset > bytes.size() || size > bytes.size() - offset)
    return false;
  *out = bytes.substr(offset, size);
  return true;
}

bool Decode(std::string_view bytes, StateKind kind, StateFile& s) {
  const char* h = bytes.data();
  auto u32 = [&](uint32_t at) { return LoadU32(h + at); };
  s.flags = u32(kOffFlags);
  s.scratchFile = static_cast<int32_t>(u32(kOffScratchFile));
  s.scratchPath = GetName(bytes.substr(kOffScratchPath, kStateNameField));
  s.projectPath = GetName(bytes.substr(kOffProject, kStateNameField));
  s.currentBuffer = GetName(bytes.substr(kOffCurrent, kStateNameField));
  s.nextMarkId = u32(kOffNextMark);
  const bool recovery = kind == StateKind::Recovery;
  // The scratch file number is -1 or a disk-file slot; a recovery file must also have a slot and a
  // path.
  if (s.scratchFile < -1 || s.scratchFile >= kDiskFileSlots) return false;
  if (recovery && (s.scratchFile < 0 || s.scratchPath.empty())) return false;
  const uint32_t bufferCount = u32(kOffBufferCount);
  const uint32_t windowCount = u32(kOffWindowCount);

  std::string_view v;
  if (u32(kOffSymbolFilterSize) != kSymbolFilterSize ||
      !SectionAt(bytes, u32(kOffSymbolFilter), kSymbolFilterSize, &v))
    return false;
  s.symbolFilter.assign(v);

  // Pending line: u16 n, n bytes, a zero byte.
  {
    Cursor in(bytes, u32(kOffPending), bytes.size());
    if (u32(kOffPending) < kStateHeaderSize) return false;
    uint16_t n = in.U16();
    if (!in.Take(n, &v)) return false;
    std::string text(v);
    if (in.U8() != 0 || !in.ok()) return false;
    // An empty pending line reads back as absent, the same as a file written with none, because
    // both store length 0.
    if (n > 0) s.pendingLine = std::move(text);
  }
  // Reads the string with a one-byte length at the offset stored in `field`; `rest`, when given,
  // receives the cursor just past the string.
  auto shortAt = [&](uint32_t field, std::string& out, Cursor* rest) {
    uint32_t at = u32(field);
    if (at < kStateHeaderSize) return false;
    Cursor in(bytes, at, bytes.size());
    out = in.ShortString();
    if (rest) *rest = in;
    return in.ok();
  };
  if (!shortAt(kOffSearch, s.searchPattern, nullptr)) return false;
  if (!shortAt(kOffReplacement, s.replacement, nullptr)) return false;
  {
    Cursor rest(bytes, 0, 0);
    if (!shortAt(kOffLink, s.linkPattern, &rest)) return false;
    s.linkOptions = rest.U32();
    if (!rest.ok()) return false;
  }
  if (!SectionAt(bytes, u32(kOffRecorder), kRecorderSectionSize, &v)) return false;
  s.recorder.assign(v);
  // The selection history runs up to the list-search text (or the buffers when that is absent).
  const uint32_t histAt = u32(kOffSelHistory);
  const uint32_t listAt = u32(kOffListSearch);
  const uint32_t histEnd = listAt != 0 ? listAt : u32(kOffBuffers);
  // histEnd < histAt is rejected before the subtraction, which would otherwise wrap to a huge
  // size. The section must also hold at least the history header, which the encoder pads to.
  if (histAt < kStateHeaderSize || histEnd < histAt ||
      !SectionAt(bytes, histAt, histEnd - histAt, &v) || v.size() < kSelectionHistoryHeaderSize)
    return false;
  s.selectionHistory.assign(v);
  if (listAt != 0) {
    // A zero list-search offset means the encoder wrote none, and listSearch stays absent.
    if (!SectionAt(bytes, listAt, kListSearchSize, &v)) return false;
    s.listSearch = std::string(v);
  }

  // Buffers.
  std::string_view section;
  if (!SectionAt(bytes, u32(kOffBuffers), u32(kOffBuffersSize), &section)) return false;
  // The count is bounded by what the section could hold before the reserve, so a damaged count
  // cannot force a huge allocation.
  if (bufferCount > section.size() / kBufferEntrySize) return false;
  Cursor in(section, 0, section.size());
  s.buffers.reserve(bufferCount);
  for (uint32_t i = 0; i < bufferCount; ++i) {
    StateBufferEntry b;
    if (!ReadBufferEntry(in, recovery, b)) return false;
    // Identity 0 is refused, and each identity must be unique; the scan over earlier entries is
    // quadratic in the buffer count.
    if (b.identity == 0) return false;
    for (const StateBufferEntry& other : s.buffers)
      if (other.identity == b.identity) return false;
    s.buffers.push_back(std::move(b));
  }
  if (in.left() != 0) return false;

  // Windows: entries up to the one whose first word is 0.
  if (!SectionAt(bytes, u32(kOffWindows), u32(kOffWindowsSize), &section)) return false;
  // The section holds whole entries, including at least the all-zero entry that ends the list.
  if (section.size() % kWindowEntrySize != 0 || section.size() < kWindowEntrySize) return false;
  size_t entries = section.size() / kWindowEntrySize;
  // Example: 2 windows take 3 entries, the last being the terminator whose identity is 0.
  if (windowCount + 1 != entries) return false;
  for (size_t i = 0; i < entries; ++i) {
    std::string_view e = section.substr(i * kWindowEntrySize, kWindowEntrySize);
    StateWindowEntry w;
    ReadWindowEntry(e, w);
    if (i + 1 == entries) {
      if (w.identity != 0) return false;
      break;
    }
    if (w.identity == 0) return false;
    s.windows.push_back(w);
  }

  if (!SectionAt(bytes, u32(kOffDialogHistory), u32(kOffDialogHistorySize), &v)) return false;
  s.dialogHistory.assign(v);
  return true;
}

}  // namespace

void AppendStoredMarks(std::string& out, const std::optional<StoredMarkList>& m) {
  // An absent list is the single word 0xFFFFFFFF, which ReadMarks reads back as count -1; a
  // present list is its count, its byte length and then the bytes.
  if (!m) {
    AppendU32(out, 0xFFFFFFFFu);
    return;
  }
  AppendU32(out, static_cast<uint32_t>(m->count));
  AppendU32(out, static_cast<uint32_t>(m->bytes.size()));
  out += m->bytes;
}

std::string EncodeStoredText(const StoredText& t) {
  std::string out;
  uint32_t count = static_cast<uint32_t>(t.runs.size());
  // Writes the run header that ReadText demands: a byte count of 12 + 12 per entry, the entry
  // count twice (count and capacity), then the entry size.
  AppendU32(out, 12 + kLineRunSize * count);
  AppendU32(out, count);
  AppendU32(out, count);
  AppendU32(out, kLineRunSize);
  for (const LineRun& r : t.runs.entries()) {
    AppendU32(out, r.firstLine);
    AppendU32(out, r.flagsAndFile);
    AppendU32(out, r.offset);
  }
  const size_t n = t.lines.size();
  // The n lengths come first as 4-byte words, then the n end codes at one byte each, 5 bytes per
  // line in all.
  AppendU32(out, static_cast<uint32_t>(n));
  size_t at = out.size();
  out.resize(at + 4 * n);
  for (size_t i = 0; i < n; ++i) StoreU32(out.data() + at + 4 * i, t.lines.Length(i));
  for (size_t i = 0; i < n; ++i) out.push_back(static_cast<char>(t.lines.End(i)));
  return out;
}

std::string EncodeStateFile(const StateFile& s) {
  // The header starts zero-filled, so unset fields, name padding and an absent list-search offset
  // all read back as 0.
  std::string out(kStateHeaderSize, '\0');
  PutU32At(out, 0, kStateFileMagic);
  PutU32At(out, kOffWriter, s.writerVersion);
  PutU32At(out, kOffOldest, s.oldestReader);
  PutU32At(out, kOffFlags, s.flags);
  PutU32At(out, kOffScratchFile, static_cast<uint32_t>(s.scratchFile));
  if (s.recovery()) PutName(out, kOffScratchPath, s.scratchPath);
  PutName(out, kOffProject, s.projectPath);
  PutName(out, kOffCurrent, s.currentBuffer);
  PutU32At(out, kOffBufferCount, static_cast<uint32_t>(s.buffers.size()));
  PutU32At(out, kOffWindowCount, static_cast<uint32_t>(s.windows.size()));
  PutU32At(out, kOffNextMark, s.nextMarkId);

  // Stores the current end of the output, where the next section starts, into the header field.
  auto mark = [&](uint32_t field) { PutU32At(out, field, static_cast<uint32_t>(out.size())); };
  mark(kOffSymbolFilter);
  PutU32At(out, kOffSymbolFilterSize, kSymbolFilterSize);
  AppendBlock(out, s.symbolFilter, kSymbolFilterSize);

  mark(kOffPending);
  std::string_view pending = s.pendingLine ? std::string_view(*s.pendingLine) : "";
  // The pending line is cut to 65535 bytes so its length fits in two bytes, written low byte
  // first, followed by the text and a zero byte.
  pending = pending.substr(0, std::min<size_t>(pending.size(), kMaxPendingLine));
  out.push_back(static_cast<char>(pending.size() & 0xFF));
  out.push_back(static_cast<char>(pending.size() >> 8));
  out.append(pending);
  out.push_back('\0');

  mark(kOffSearch);
  AppendShortString(out, s.searchPattern);
  mark(kOffReplacement);
  AppendShortString(out, s.replacement);
  mark(kOffLink);
  AppendShortString(out, s.linkPattern);
  AppendU32(out, s.linkOptions);

  mark(kOffRecorder);
  AppendBlock(out, s.recorder, kRecorderSectionSize);
  mark(kOffSelHistory);
  // The history is never shorter than its header, the minimum size Decode requires.
  AppendBlock(out, s.selectionHistory,
              std::max<size_t>(s.selectionHistory.size(), kSelectionHistoryHeaderSize));
  if (s.listSearch) {
    mark(kOffListSearch);
    AppendBlock(out, *s.listSearch, kListSearchSize);
  }

  mark(kOffBuffers);
  size_t buffersAt = out.size();
  for (const StateBufferEntry& b : s.buffers) {
    // Each entry is its zero-filled fixed part, then stored text (recovery files only) and the
    // mark lists; the entry's size word is filled in afterwards with the length of that tail.
    size_t at = out.size();
    out.append(kBufferEntrySize, '\0');
    PutU32At(out, at + kEntFlags, b.flags);
    PutU32At(out, at + kEntIdentity, static_cast<uint32_t>(b.identity));
    PutU32At(out, at + kEntBacking, static_cast<uint32_t>(b.backingFile));
    StoreU64(out.data() + at + kEntTime, b.lastWrite);
    PutName(out, at + kEntName, b.name);
    PutName(out, at + kEntDisplay, b.displayName);
    PutName(out, at + kEntUndo, b.undoFile);
    PutName(out, at + kEntCopy, b.privateCopy);
    if (b.text && s.recovery()) out += EncodeStoredText(*b.text);
    for (const auto& m : b.marks) AppendStoredMarks(out, m);
    PutU32At(out, at + kEntSize, static_cast<uint32_t>(out.size() - at - kBufferEntrySize));
  }
  PutU32At(out, kOffBuffersSize, static_cast<uint32_t>(out.size() - buffersAt));

  mark(kOffWindows);
  size_t windowsAt = out.size();
  for (const StateWindowEntry& w : s.windows) AppendWindowEntry(out, w);
  out.append(kWindowEntrySize, '\0');
  PutU32At(out, kOffWindowsSize, static_cast<uint32_t>(out.size() - windowsAt));

  mark(kOffDialogHistory);
  out += s.dialogHistory;
  PutU32At(out, kOffDialogHistorySize, static_cast<uint32_t>(s.dialogHistory.size()));
  return out;
}

StateReadStatus DecodeStateFile(std::string_view bytes, StateKind kind, StateFile& out) {
  // The header must be complete and start with the magic word before any field is used.
  if (bytes.size() < kStateHeaderSize || LoadU32(bytes.data()) != kStateFileMagic)
    return StateReadStatus::kInvalid;
  const bool recoveryBit = (LoadU32(bytes.data() + kOffFlags) & kStateRecovery) != 0;
  if (recoveryBit != (kind == StateKind::Recovery)) return StateReadStatus::kInvalid;
  const uint32_t writer = LoadU32(bytes.data() + kOffWriter);
  const uint32_t oldest = LoadU32(bytes.data() + kOffOldest);
  // A file is too new when its writer is at least kStateOldestReader and it demands a reader newer
  // than kStateWriterVersion; writers before kStateFirstCurrentVersion used the old format.
  if (writer >= kStateOldestReader && oldest > kStateWriterVersion) return StateReadStatus::kTooNew;
  if (writer < kStateFirstCurrentVersion) return StateReadStatus::kOldFormat;
  try {
    // Decoding goes into a local StateFile, so `out` changes only when the whole file is valid.
    StateFile s;
    s.writerVersion = writer;
    s.oldestReader = oldest;
    if (!Decode(bytes, kind, s)) return StateReadStatus::kInvalid;
    out = std::move(s);
    return StateReadStatus::kOk;
  } catch (const std::bad_alloc&) {
    return StateReadStatus::kInvalid;
  }
}

}  // namespace codalith
