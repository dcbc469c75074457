// Record files. On disk, every integer little-endian, unsigned 32 bits:
//
//   0    header (512 bytes)
//          +0 magic         kind of file, fixed per kind by the caller
//          +4 writer version stamped by close and create (kRecordWriterVersion)
//          +8 used count    slots holding a live record
//         +12 slot count    slots ever allocated (the high-water mark)
//         +16 free head     first free slot, kRecordEndOfList when none
//         +20 record size   bytes per slot
//         +24 trailing offset, as last computed
//         +28 flags         bit 0: modified (the crash mark)
//         +32..511 zero
//   512  slot 0 | slot 1 | ... | slot (slot count - 1)         each `record size` bytes
//          a slot's first word: kRecordInUse for a live record (caller data from byte 4),
//          otherwise the next free slot (kRecordEndOfList ends the free list)
//   512 + slot count * record size: trailing area, the caller's own bytes
//          (a written trailing value is a u32 length and that many bytes)
//
// Invariants of an open, undamaged file (InvariantsHold checks the in-memory part; debug
// builds assert it after every change):
//   1. used count <= slot count <= kMaxSlotCount, and the slot area ends below 4 GB;
//   2. the free head is kRecordEndOfList or a slot below the slot count (and then used count
//      < slot count);
//   3. on disk, the free list visits exactly slot count - used count slots, none live, and
//      ends at kRecordEndOfList (CheckFreeList tests it: the disk may disagree after a crash);
//   4. whenever the in-memory state differs from a sound file on disk, the header on disk
//      carries the modified flag: it is made durable before the first change and cleared only
//      after the data has been flushed;
//   5. a damaged file (header contradicts the file, or a walk found a broken free list) always
//      carries the modified flag, and keeps it until RebuildFreeList succeeds.
//
// A damaged file is read but not changed until RebuildFreeList has made it consistent: its
// counts may point far past the end of the file, and an append there would grow it to match.
//
// Nothing read from disk is trusted: counts are checked against the file's size at open,
// slot numbers against the slot count before every access, and every walk is bounded by the
// slot count.

#include "project/record_file.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <vector>

#include "platform/byte_order.h"
#include "storage/disk_file_table.h"

namespace codalith {
namespace {

constexpr uint64_t kMaxFileOffset = 0xFFFFFFFFull;

bool SeekTo(int file, uint64_t offset) {
  return offset <= kMaxFileOffset && DiskFiles().SeekDiskFile(file, static_cast<uint32_t>(offset));
}

char FoldAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

void SetStatus(RecordOpenStatus* out, RecordOpenStatus status) {
  if (out) *out = status;
}

bool ValidRecordSize(uint32_t recordSize) {
  return recordSize >= kMinRecordSize && recordSize <= kMaxRecordSize;
}

}  // namespace

// The list of all open record files; a path appears at most once.
struct RecordFileRegistry {
  static std::vector<std::unique_ptr<RecordFile>>& Files() {
    static std::vector<std::unique_ptr<RecordFile>> files;
    return files;
  }
  static RecordFile* Find(std::string_view path) {
    for (auto& f : Files())
      if (f->path_ == path) return f.get();
    return nullptr;
  }
  static void Remove(RecordFile* file) {
    auto& files = Files();
    files.erase(std::remove_if(files.begin(), files.end(),
                               [file](const auto& f) { return f.get() == file; }),
                files.end());
  }
  static RecordFile* Make() { return new RecordFile(); }
};

int OpenRecordFileCount() {
  return static_cast<int>(RecordFileRegistry::Files().size());
}

// --- Header ----------------------------------------------------------------------------------

bool RecordFile::readOnly() const {
  return (DiskFiles().fileFlags(diskFile_) & kDfReadOnly) != 0;
}

bool RecordFile::ReadHeader(RecordOpenStatus* status) {
  uint8_t h[kRecordHeaderSize];
  if (!DiskFiles().SeekDiskFile(diskFile_, 0)) {
    SetStatus(status, RecordOpenStatus::Failed);
    return false;
  }
  int64_t n = DiskFiles().ReadBytes(diskFile_, h, kRecordHeaderSize);
  if (n < 0) {
    SetStatus(status, RecordOpenStatus::Failed);
    return false;
  }
  if (n < static_cast<int64_t>(kRecordHeaderSize)) {
    SetStatus(status, RecordOpenStatus::WrongFormat);
    return false;
  }
  magic_ = LoadU32(h + 0);
  writerVersion_ = LoadU32(h + 4);
  usedCount_ = LoadU32(h + 8);
  slotCount_ = LoadU32(h + 12);
  freeHead_ = LoadU32(h + 16);
  recordSize_ = LoadU32(h + 20);
  trailingOffset_ = LoadU32(h + 24);
  flags_ = LoadU32(h + 28);
  return true;
}

void RecordFile::ValidateHeader() {
  uint64_t fileSize = DiskFiles().fileSize(diskFile_);
  bool fits =
      slotCount_ <= kMaxSlotCount && SlotAreaEnd() <= fileSize && usedCount_ <= slotCount_ &&
      (freeHead_ == kRecordEndOfList || (freeHead_ < slotCount_ && usedCount_ < slotCount_));
  if (!fits) {
    damaged_ = true;
    flags_ |= kRecordFlagModified;
  }
}

bool RecordFile::WriteHeader(bool stampVersion) {
  if (readOnly()) return true;
  if (stampVersion) writerVersion_ = kRecordWriterVersion;
  uint8_t h[kRecordHeaderSize] = {};
  StoreU32(h + 0, magic_);
  StoreU32(h + 4, writerVersion_);
  StoreU32(h + 8, usedCount_);
  StoreU32(h + 12, slotCount_);
  StoreU32(h + 16, freeHead_);
  StoreU32(h + 20, recordSize_);
  StoreU32(h + 24, trailingOffset_);
  StoreU32(h + 28, flags_);
  return DiskFiles().SeekDiskFile(diskFile_, 0) &&
         DiskFiles().WriteBytes(diskFile_, h, kRecordHeaderSize) ==
             static_cast<int64_t>(kRecordHeaderSize);
}

bool RecordFile::FlushToDisk() {
  // Committed, not only handed to the system: the crash mark must reach the disk before the
  // change it guards, and the data before the header that clears the mark.
  return DiskFiles().FlushDiskFile(diskFile_, true);
}

bool RecordFile::BeginChange() {
  if (Modified() && markDurable_) return true;
  flags_ |= kRecordFlagModified;
  if (readOnly()) return true;  // the change itself fails in the file layer
  if (!WriteHeader(false) || !FlushToDisk()) return false;
  markDurable_ = true;
  return true;
}

bool RecordFile::SetModified(bool value) {
  if (value) {
    bool ok = BeginChange();
    Check();
    return ok;
  }
  if (!Modified()) return true;
  if (damaged_) return false;
  // Data first: the header that clears the mark must never reach the disk before it.
  if (!readOnly() && !FlushToDisk()) return false;
  flags_ &= ~kRecordFlagModified;
  if (!WriteHeader(false) || !FlushToDisk()) {
    flags_ |= kRecordFlagModified;
    return false;
  }
  markDurable_ = false;
  Check();
  return true;
}

bool RecordFile::Flush() {
  return WriteHeader(false) && FlushToDisk();
}

// --- Open and close --------------------------------------------------------------------------

RecordFile* OpenRecordFile(std::string_view path, uint32_t magic, uint32_t recordSize,
                           RecordOpenStatus* status, RecordAccess access) {
  const bool readOnly = access == RecordAccess::ReadOnly;
  if (!ValidRecordSize(recordSize)) {
    SetStatus(status, RecordOpenStatus::Failed);
    return nullptr;
  }
  if (RecordFile* open = RecordFileRegistry::Find(path)) {
    // Handing the file to a caller that expects other records would let it read or write
    // past its own buffers.
    if (open->magic_ != magic || open->recordSize_ != recordSize) {
      DiskFiles().RaiseErrors(kDiskErrWrongFormat);
      SetStatus(status, RecordOpenStatus::WrongFormat);
      return nullptr;
    }
    if (!readOnly && open->readOnlyAccess_) {
      SetStatus(status, RecordOpenStatus::Failed);
      return nullptr;
    }
    ++open->openCount_;
    SetStatus(status, RecordOpenStatus::Opened);
    return open;
  }
  int disk = DiskFiles().OpenDiskFile(path, false, readOnly);
  if (disk < 0) {
    SetStatus(status, RecordOpenStatus::NotFound);
    return nullptr;
  }
  std::unique_ptr<RecordFile> file(RecordFileRegistry::Make());
  file->path_ = std::string(path);
  file->diskFile_ = disk;
  file->readOnlyAccess_ = readOnly;
  RecordOpenStatus readStatus = RecordOpenStatus::Opened;
  bool ok = file->ReadHeader(&readStatus);
  if (ok && (file->magic_ != magic || file->recordSize_ != recordSize)) {
    readStatus = RecordOpenStatus::WrongFormat;
    ok = false;
  }
  if (!ok) {
    if (readStatus == RecordOpenStatus::WrongFormat) DiskFiles().RaiseErrors(kDiskErrWrongFormat);
    DiskFiles().CloseDiskFile(disk);
    SetStatus(status, readStatus);
    return nullptr;
  }
  file->markDurable_ = file->Modified();
  file->ValidateHeader();
  // The header goes back as read (a damaged one with its crash mark raised).
  if (!file->readOnly() && file->WriteHeader(false) && file->FlushToDisk() && file->Modified())
    file->markDurable_ = true;
  file->openCount_ = 1;
  RecordFile* result = file.get();
  RecordFileRegistry::Files().push_back(std::move(file));
  result->Check();
  SetStatus(status, RecordOpenStatus::Opened);
  return result;
}

RecordFile* CreateRecordFile(std::string_view path, uint32_t magic, uint32_t recordSize,
                             RecordOpenStatus* status) {
  if (!ValidRecordSize(recordSize) || RecordFileRegistry::Find(path)) {
    SetStatus(status, RecordOpenStatus::Failed);
    return nullptr;
  }
  int disk = DiskFiles().OpenDiskFile(path, true, false);
  if (disk < 0) {
    SetStatus(status, RecordOpenStatus::Failed);
    return nullptr;
  }
  std::unique_ptr<RecordFile> file(RecordFileRegistry::Make());
  file->path_ = std::string(path);
  file->diskFile_ = disk;
  file->magic_ = magic;
  file->writerVersion_ = kRecordWriterVersion;
  file->recordSize_ = recordSize;
  file->trailingOffset_ = kRecordHeaderSize;  // the trailing area of an empty file
  file->flags_ = kRecordFlagModified;
  if (!file->WriteHeader(false) || !file->FlushToDisk()) {
    // A file without its header is no record file: do not leave it behind.
    DiskFiles().DiscardDiskFile(disk);
    SetStatus(status, RecordOpenStatus::Failed);
    return nullptr;
  }
  file->markDurable_ = true;
  file->openCount_ = 1;
  RecordFile* result = file.get();
  RecordFileRegistry::Files().push_back(std::move(file));
  result->Check();
  SetStatus(status, RecordOpenStatus::Created);
  return result;
}

RecordFile* OpenOrCreateRecordFile(std::string_view path, uint32_t magic, uint32_t recordSize,
                                   bool* created) {
  if (created) *created = false;
  if (RecordFile* file = OpenRecordFile(path, magic, recordSize)) return file;
  RecordFile* file = CreateRecordFile(path, magic, recordSize);
  if (file && created) *created = true;
  return file;
}

bool CloseRecordFile(RecordFile* file) {
  if (!file || file->openCount_ < 1) return false;
  if (--file->openCount_ > 0) return true;
  bool ok = true;
  if (file->Modified() && !file->readOnly()) {
    if (!file->damaged_ && file->FlushToDisk())
      file->flags_ &= ~kRecordFlagModified;
    else
      ok = false;
  }
  if (!file->WriteHeader(true)) ok = false;
  if (!DiskFiles().CloseDiskFile(file->diskFile_)) ok = false;
  RecordFileRegistry::Remove(file);
  return ok;
}

bool DiscardRecordFile(RecordFile* file) {
  if (!file) return false;
  bool ok = file->WriteHeader(false);
  if (!DiskFiles().CloseDiskFile(file->diskFile_)) ok = false;
  RecordFileRegistry::Remove(file);
  return ok;
}

bool DeleteRecordFile(RecordFile* file) {
  if (!file) return false;
  bool ok = DiskFiles().DiscardDiskFile(file->diskFile_);
  RecordFileRegistry::Remove(file);
  return ok;
}

// --- Slots -----------------------------------------------------------------------------------

bool RecordFile::ReadWord(uint32_t slot, uint32_t* word) {
  uint8_t b[4];
  if (!SeekTo(diskFile_, SlotOffset(slot)) || DiskFiles().ReadBytes(diskFile_, b, 4) != 4)
    return false;
  *word = LoadU32(b);
  return true;
}

bool RecordFile::WriteWord(uint32_t slot, uint32_t word) {
  uint8_t b[4];
  StoreU32(b, word);
  return SeekTo(diskFile_, SlotOffset(slot)) && DiskFiles().WriteBytes(diskFile_, b, 4) == 4;
}

bool RecordFile::WriteRecord(uint32_t slot, std::span<uint8_t> record) {
  StoreU32(record.data(), kRecordInUse);
  return SeekTo(diskFile_, SlotOffset(slot)) &&
         DiskFiles().WriteBytes(diskFile_, record.data(), recordSize_) ==
             static_cast<int64_t>(recordSize_);
}

bool RecordFile::AllocateSlot(uint32_t* slot, bool* fromFreeList) {
  if (freeHead_ != kRecordEndOfList) {
    uint32_t s = freeHead_;
    if (s >= slotCount_ || usedCount_ >= slotCount_) {
      damaged_ = true;
      return false;
    }
    uint32_t next = 0;
    if (!ReadWord(s, &next)) return false;
    // A live slot, a loop onto itself or a number out of range: the list is broken, and
    // following it would hand out a live record.
    // So is a list that goes on when this slot was the last free one.
    if (next == kRecordInUse || next == s ||
        (next != kRecordEndOfList && (next >= slotCount_ || usedCount_ + 1 >= slotCount_))) {
      damaged_ = true;
      return false;
    }
    freeHead_ = next;
    *slot = s;
    *fromFreeList = true;
  } else {
    if (slotCount_ >= kMaxSlotCount || SlotOffset(slotCount_ + 1) > kMaxFileOffset) return false;
    *slot = slotCount_++;
    *fromFreeList = false;
  }
  ++usedCount_;
  return true;
}

int32_t RecordFile::Add(std::span<uint8_t> record) {
  if (record.size() < recordSize_ || damaged_ || !BeginChange()) return kNoSlot;
  uint32_t slot = 0;
  bool fromFreeList = false;
  if (!AllocateSlot(&slot, &fromFreeList)) {
    Check();
    return kNoSlot;
  }
  if (WriteRecord(slot, record)) {
    // A new slot is counted in the cached header at once: whenever the page cache hands the
    // new slot to the system it hands the header page with it (a file's dirty pages are
    // flushed together), so a kill never leaves slots that the header does not count.
    if (!fromFreeList) WriteHeader(false);
    Check();
    return static_cast<int32_t>(slot);
  }
  --usedCount_;
  if (!fromFreeList) {
    // A new slot is simply not counted: putting it on the free list would leave a file
    // whose slot area reaches past its end.
    --slotCount_;
  } else if (WriteWord(slot, freeHead_)) {
    freeHead_ = slot;
  } else {
    // The slot's first word may now read as live; leave it off the list and let a rebuild
    // find it.
    damaged_ = true;
  }
  Check();
  return kNoSlot;
}

bool RecordFile::Write(int32_t slot, std::span<uint8_t> record) {
  if (slot < 0 || static_cast<uint32_t>(slot) >= slotCount_ || record.size() < recordSize_ ||
      damaged_)
    return false;
  if (!BeginChange()) return false;
  bool ok = WriteRecord(static_cast<uint32_t>(slot), record);
  Check();
  return ok;
}

bool RecordFile::Read(int32_t slot, std::span<uint8_t> record) {
  if (slot < 0 || static_cast<uint32_t>(slot) >= slotCount_ || record.size() < recordSize_)
    return false;
  int64_t n = SeekTo(diskFile_, SlotOffset(static_cast<uint32_t>(slot)))
                  ? DiskFiles().ReadBytes(diskFile_, record.data(), recordSize_)
                  : -1;
  size_t got = n < 0 ? 0 : static_cast<size_t>(n);
  std::fill(record.begin() + static_cast<std::ptrdiff_t>(got),
            record.begin() + static_cast<std::ptrdiff_t>(recordSize_), uint8_t{0});
  return got == recordSize_;
}

bool RecordFile::ReadValid(int32_t slot, std::span<uint8_t> record) {
  return Read(slot, record) && LoadU32(record.data()) == kRecordInUse;
}

bool RecordFile::ReadSlots(int32_t first, uint32_t count, std::span<uint8_t> out) {
  const uint64_t bytes = static_cast<uint64_t>(count) * recordSize_;
  if (first < 0 || static_cast<uint64_t>(first) + count > slotCount_ || out.size() < bytes ||
      bytes > 0xFFFFFFFFull)
    return false;
  return SeekTo(diskFile_, SlotOffset(static_cast<uint32_t>(first))) &&
         DiskFiles().ReadBytes(diskFile_, out.data(), static_cast<uint32_t>(bytes)) ==
             static_cast<int64_t>(bytes);
}

bool RecordFile::ReadPart(int32_t slot, uint32_t offset, uint32_t length,
                          std::span<uint8_t> record) {
  uint64_t end = static_cast<uint64_t>(offset) + length;
  if (slot < 0 || static_cast<uint32_t>(slot) >= slotCount_ || end > recordSize_ ||
      end > record.size())
    return false;
  return SeekTo(diskFile_, SlotOffset(static_cast<uint32_t>(slot)) + offset) &&
         DiskFiles().ReadBytes(diskFile_, record.data() + offset, length) ==
             static_cast<int64_t>(length);
}

bool RecordFile::Delete(int32_t slot) {
  if (damaged_ || slot < 0 || static_cast<uint32_t>(slot) >= slotCount_) return false;
  uint32_t marker = 0;
  if (!ReadWord(static_cast<uint32_t>(slot), &marker) || marker != kRecordInUse) return false;
  if (!BeginChange()) return false;
  if (!WriteWord(static_cast<uint32_t>(slot), freeHead_)) {
    Check();
    return false;
  }
  freeHead_ = static_cast<uint32_t>(slot);
  if (usedCount_ > 0)
    --usedCount_;
  else
    damaged_ = true;  // a live slot the count did not know of
  Check();
  return true;
}

int32_t RecordFile::NextUsed(int32_t after, std::span<uint8_t> record, const RecordFilter& filter) {
  if (record.size() < recordSize_) return kNoSlot;
  // Slot numbers are int32_t: a damaged header may claim 2^31 slots or more, and the slots past
  // INT32_MAX have no number a caller could hold.
  const uint32_t end = std::min<uint32_t>(slotCount_, INT32_MAX);
  uint32_t start = after < 0 ? 0 : static_cast<uint32_t>(after) + 1;
  for (uint32_t s = start; s < end; ++s) {
    if (!Read(static_cast<int32_t>(s), record)) return kNoSlot;
    if (LoadU32(record.data()) != kRecordInUse) continue;
    if (!filter || filter(*this, static_cast<int32_t>(s), record)) return static_cast<int32_t>(s);
  }
  return kNoSlot;
}

int32_t RecordFile::FindByName(std::span<uint8_t> record, std::string_view name) {
  auto sameName = [name](RecordFile& file, int32_t, std::span<const uint8_t> r) {
    const char* text = reinterpret_cast<const char*>(r.data()) + 4;
    size_t limit = file.recordSize() - 4;
    size_t length = 0;
    while (length < limit && text[length] != '\0') ++length;
    if (length != name.size()) return false;
    for (size_t i = 0; i < length; ++i)
      if (FoldAscii(text[i]) != FoldAscii(name[i])) return false;
    return true;
  };
  return NextUsed(-1, record, sameName);
}

// --- Trailing area ---------------------------------------------------------------------------

uint32_t RecordFile::TrailingBytesAvailable() const {
  uint32_t size = DiskFiles().fileSize(diskFile_);
  return trailingOffset_ < size ? size - trailingOffset_ : 0;
}

bool RecordFile::PositionAtTrailingArea() {
  if (damaged_ || SlotAreaEnd() > kMaxFileOffset || !BeginChange()) return false;
  trailingOffset_ = static_cast<uint32_t>(SlotAreaEnd());
  return DiskFiles().SeekDiskFile(diskFile_, trailingOffset_);
}

bool RecordFile::SeekTrailingOffset() {
  return trailingOffset_ <= DiskFiles().fileSize(diskFile_) &&
         DiskFiles().SeekDiskFile(diskFile_, trailingOffset_);
}

bool RecordFile::WriteTrailingValue(std::span<const uint8_t> bytes) {
  if (SlotAreaEnd() + 4 + bytes.size() > kMaxFileOffset) return false;
  if (!PositionAtTrailingArea()) return false;
  uint8_t length[4];
  StoreU32(length, static_cast<uint32_t>(bytes.size()));
  bool ok = DiskFiles().WriteBytes(diskFile_, length, 4) == 4 &&
            DiskFiles().WriteBytes(diskFile_, bytes.data(), static_cast<uint32_t>(bytes.size())) ==
                static_cast<int64_t>(bytes.size());
  Check();
  return ok;
}

bool RecordFile::ReadTrailingValue(std::span<uint8_t> buffer, uint32_t* length) {
  if (length) *length = 0;
  uint32_t available = TrailingBytesAvailable();
  uint8_t b[4];
  if (available < 4 || !DiskFiles().SeekDiskFile(diskFile_, trailingOffset_) ||
      DiskFiles().ReadBytes(diskFile_, b, 4) != 4)
    return false;
  uint32_t n = LoadU32(b);
  if (n > available - 4 || n > buffer.size()) return false;
  if (DiskFiles().ReadBytes(diskFile_, buffer.data(), n) != static_cast<int64_t>(n)) return false;
  if (length) *length = n;
  return true;
}

// --- Free list -------------------------------------------------------------------------------

bool RecordFile::RebuildFreeList(const RebuildProgress& progress) {
  if (!BeginChange()) return false;
  // The scan rewrites free words as it goes: until it completes the file is inconsistent.
  damaged_ = true;
  uint64_t fileSize = DiskFiles().fileSize(diskFile_);
  uint32_t count = std::min(slotCount_, kMaxSlotCount);
  if (SlotOffset(count) > fileSize) {
    count = fileSize < kRecordHeaderSize
                ? 0
                : static_cast<uint32_t>((fileSize - kRecordHeaderSize) / recordSize_);
  }
  DiskFiles().SetFlags(diskFile_, kDfSequential);
  uint32_t head = kRecordEndOfList;
  uint32_t used = 0;
  bool ok = true;
  for (uint32_t s = 0; s < count && ok; ++s) {
    uint32_t word = 0;
    if (!ReadWord(s, &word)) {
      ok = false;
    } else if (word == kRecordInUse) {
      ++used;
    } else {
      if (word != head && !WriteWord(s, head)) ok = false;
      head = s;
    }
    if (ok && (s + 1) % kRebuildProgressStep == 0 && progress && progress(s + 1)) ok = false;
  }
  DiskFiles().ClearFlags(diskFile_, kDfSequential);
  if (ok && progress && progress(count)) ok = false;
  if (ok) {
    slotCount_ = count;
    freeHead_ = head;
    usedCount_ = used;
    damaged_ = false;
  }
  Check();
  return ok;
}

bool RecordFile::CheckFreeList(const std::function<void(uint32_t slot)>& visit) {
  if (usedCount_ > slotCount_) return false;
  uint32_t expected = slotCount_ - usedCount_;
  // A sound list visits distinct slots that the file holds: a walk longer than that loops.
  uint64_t fileSize = DiskFiles().fileSize(diskFile_);
  uint64_t present =
      fileSize < kRecordHeaderSize ? 0 : (fileSize - kRecordHeaderSize) / recordSize_;
  uint32_t steps = 0;
  for (uint32_t s = freeHead_; s != kRecordEndOfList; ++steps) {
    if (s >= slotCount_ || steps >= expected || steps >= present) return false;
    uint32_t word = 0;
    if (!ReadWord(s, &word) || word == kRecordInUse) return false;
    if (visit) visit(s);
    s = word;
  }
  return steps == expected;
}

// --- Invariants ------------------------------------------------------------------------------

bool RecordFile::InvariantsHold() const {
  if (openCount_ < 1 || diskFile_ < 0 || !ValidRecordSize(recordSize_)) return false;
  if (damaged_) return Modified();
  return slotCount_ <= kMaxSlotCount && usedCount_ <= slotCount_ &&
         SlotAreaEnd() <= kMaxFileOffset &&
         (freeHead_ == kRecordEndOfList || (freeHead_ < slotCount_ && usedCount_ < slotCount_));
}

void RecordFile::Check() const {
#ifndef NDEBUG
  assert(InvariantsHold());
#endif
}

}  // namespace codalith
