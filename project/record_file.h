#pragma once
// Record files: the storage layer under every file of the project database (PROJECTS.DB and
// each project's .PR, .PS and .PI). A record file is a 512-byte header, an array of fixed-size
// record slots and an optional trailing area; the layout and its invariants are drawn at the
// top of record_file.cc.
//
// A RecordFile is reached by the pointer the open functions return. Files are shared by path:
// opening an open path again returns the same RecordFile with its open count raised, and the
// pointer stays valid until the matching close (or a discard or delete, which end it at once).
//
// Record buffers are spans of at least recordSize() bytes; bytes 0..3 of every record are the
// in-use marker, written by this layer (callers name their fields from byte 4 on). Slot numbers
// are int32_t: 0..kMaxSlotCount-1 for a slot, kNoSlot (-1) for "none" or failure, kEndOfList
// (-2) for the end of a chain.
//
// Every change (add, write, delete, trailing writes, rebuilding the free list) first sets the
// header's modified flag on disk and flushes it; only an orderly close or SetModified(false)
// clears it. A header carrying the flag therefore means "not closed in order since its last
// change" and the caller rebuilds the file's derived data. A file whose header contradicts the
// file (counts that do not fit it, a free list that leads into a live record) is damaged: it
// opens with the flag raised; until RebuildFreeList succeeds it can be read but not changed
// (Add, Write, Delete and the trailing writes fail) and the flag cannot be cleared.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace codalith {

inline constexpr uint32_t kRecordHeaderSize = 512;
// Written into the header by every close and create.
inline constexpr uint32_t kRecordWriterVersion = 0x020A001F;
// Header flag bit 0.
inline constexpr uint32_t kRecordFlagModified = 1;
// First word of a slot that holds a live record.
inline constexpr uint32_t kRecordInUse = 0xFFFFFFFD;
// End of the free list (and of callers' chains).
inline constexpr uint32_t kRecordEndOfList = 0xFFFFFFFE;

inline constexpr int32_t kNoSlot = -1;
inline constexpr int32_t kEndOfList = -2;
// Record numbers travel through the database in 24-bit fields: slots 0..0xFFFFFE.
inline constexpr uint32_t kMaxSlotCount = 0xFFFFFF;
// Bounds on the record size a caller may ask for: the marker must fit, and a slot stays small
// enough that a buffer for one is never a large allocation.
inline constexpr uint32_t kMinRecordSize = 4;
inline constexpr uint32_t kMaxRecordSize = 65536;
// Slots scanned between two calls of the rebuild's progress callback.
inline constexpr uint32_t kRebuildProgressStep = 100;

// Bit of the disk-file layer's sticky error word: a file was found but is not a record file of
// the kind asked for (short header, other magic, other record size).
inline constexpr uint32_t kDiskErrWrongFormat = 64;

enum class RecordOpenStatus {
  Opened,
  Created,
  NotFound,     // missing or unopenable; the disk-file error word says which
  WrongFormat,  // a short header, another magic or another record size
  Failed,       // bad arguments, a read or write error, or the create failed
};

class RecordFile;

// Answers true to cancel; given the number of slots scanned so far.
using RebuildProgress = std::function<bool(uint32_t slotsDone)>;
// next-used filter: answers whether the live record qualifies.
using RecordFilter =
    std::function<bool(RecordFile& file, int32_t slot, std::span<const uint8_t> record)>;

// Opens an existing record file (never creates it). Fails when the file is missing, its header
// is shorter than kRecordHeaderSize, or its magic or record size differ from those asked for
// (kDiskErrWrongFormat is then raised). An open path gains a reference and returns the same
// RecordFile; asking for it with another magic or record size fails as WrongFormat.
//
// ReadOnly opens the file for reading only and writes nothing, not even the header at open and
// close: a reader that changes nothing leaves the file, and the disk, alone. Such a file reads
// as readOnly() and every change fails. A path already opened with ReadOnly is not handed to a
// ReadWrite caller (Failed); one the system only let us read is, as before.
enum class RecordAccess { ReadWrite, ReadOnly };
RecordFile* OpenRecordFile(std::string_view path, uint32_t magic, uint32_t recordSize,
                           RecordOpenStatus* status = nullptr,
                           RecordAccess access = RecordAccess::ReadWrite);
// Creates or truncates the file: a fresh header with the modified flag set, flushed.
RecordFile* CreateRecordFile(std::string_view path, uint32_t magic, uint32_t recordSize,
                             RecordOpenStatus* status = nullptr);
// Opens; when that fails for any reason, creates (a file of another format is replaced).
// `created` reports which happened.
RecordFile* OpenOrCreateRecordFile(std::string_view path, uint32_t magic, uint32_t recordSize,
                                   bool* created);

// Drops one reference. At the last: a modified file is flushed and, when that succeeds and the
// file is not damaged, its modified flag cleared; the header is written with the writer version
// stamped and the file closed. True when every step succeeded and the file was left sound.
bool CloseRecordFile(RecordFile* file);
// Writes the header as it stands (flag kept, no version stamp) and closes, whatever the open
// count: the crash mark of an abandoned file survives.
bool DiscardRecordFile(RecordFile* file);
// Closes the file whatever the open count and deletes it from disk.
bool DeleteRecordFile(RecordFile* file);

// Record files open now (for tests and shutdown checks).
int OpenRecordFileCount();

class RecordFile {
 public:
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Allocates a slot and writes the record there with its in-use marker; kNoSlot on failure
  // (the allocation is then undone, or the file marked damaged when even that fails).
  int32_t Add(std::span<uint8_t> record);
  // Writes the record into an allocated slot (0..slotCount-1) with its in-use marker.
  bool Write(int32_t slot, std::span<uint8_t> record);
  // Reads the whole slot, marker included, with no test of the marker. False for a slot
  // outside 0..slotCount-1 or a short read (the part not read is zero-filled).
  bool Read(int32_t slot, std::span<uint8_t> record);
  // Reads the slot and answers whether it holds a live record.
  bool ReadValid(int32_t slot, std::span<uint8_t> record);
  // Reads `count` consecutive slots from `first` into `out` (count * recordSize bytes) in one
  // read, for a caller that visits many records in slot order. False when a slot lies outside
  // 0..slotCount-1 or the read is short.
  bool ReadSlots(int32_t first, uint32_t count, std::span<uint8_t> out);
  // Reads bytes [offset, offset + length) of the slot into the same positions of the buffer.
  bool ReadPart(int32_t slot, uint32_t offset, uint32_t length, std::span<uint8_t> record);
  // Frees a live slot: it becomes the head of the free list. False (and nothing changes) for
  // a slot out of range or one that is not live: freeing twice would loop the free list.
  bool Delete(int32_t slot);
  // The first live slot after `after` (-1: from slot 0) that the filter accepts, read into the
  // buffer; kNoSlot at the end or on a read error.
  int32_t NextUsed(int32_t after, std::span<uint8_t> record, const RecordFilter& filter = {});
  // The first live record whose NUL-terminated text at byte 4 equals `name`, ASCII letter case
  // ignored; kNoSlot when none.
  int32_t FindByName(std::span<uint8_t> record, std::string_view name);

  uint32_t usedCount() const { return usedCount_; }
  uint32_t slotCount() const { return slotCount_; }
  uint32_t recordSize() const { return recordSize_; }
  uint32_t magic() const { return magic_; }
  uint32_t writerVersion() const { return writerVersion_; }
  uint32_t freeHead() const { return freeHead_; }
  uint32_t trailingOffset() const { return trailingOffset_; }
  int openCount() const { return openCount_; }
  const std::string& path() const { return path_; }
  // The disk-file slot, for callers that read or write their own trailing layout.
  int diskFile() const { return diskFile_; }
  bool readOnly() const;

  bool Modified() const { return (flags_ & kRecordFlagModified) != 0; }
  // Rewrites the header and flushes when the value changes. Clearing is refused (false) while
  // the file is damaged.
  bool SetModified(bool value);
  // The header contradicts the file; only a successful RebuildFreeList clears this.
  bool Damaged() const { return damaged_; }
  // Writes the header with its current fields and flushes the file.
  bool Flush();

  // Raises the modified flag, then writes a 32-bit length and the bytes at the trailing area
  // (its offset recomputed).
  bool WriteTrailingValue(std::span<const uint8_t> bytes);
  // Reads the length-prefixed value at the trailing offset. False when the length word or the
  // value does not lie inside the file, or the value is longer than the buffer.
  bool ReadTrailingValue(std::span<uint8_t> buffer, uint32_t* length);
  // For a caller that writes its own trailing layout: raises the modified flag, recomputes the
  // trailing offset and seeks the disk file there. False when the flag could not be raised.
  bool PositionAtTrailingArea();
  // For a caller that reads its own trailing layout: seeks the disk file to the trailing
  // offset; false when that lies beyond the end of the file.
  bool SeekTrailingOffset();
  // Bytes of the file from the trailing offset to its end (0 when the offset lies beyond):
  // a reader checks counts read from the trailer against this before allocating for them.
  uint32_t TrailingBytesAvailable() const;

  // Rebuilds the free list from the slots' markers (slots the file does not fully contain are
  // dropped first). The callback is called every kRebuildProgressStep slots and once with the
  // total; true cancels. On success the counts and free head take the new values and the file
  // is no longer damaged; on cancel or error the counts stay as they were.
  bool RebuildFreeList(const RebuildProgress& progress = {});

  // Walks the free list from its head, at most slotCount steps. True when it ends at
  // kRecordEndOfList after exactly slotCount - usedCount slots, each in range and not live.
  // Calls `visit` for each slot reached (may be empty). Reads only.
  bool CheckFreeList(const std::function<void(uint32_t slot)>& visit = {});

  // True when the in-memory header fields are consistent (see record_file.cc). Debug builds
  // assert it after every change.
  bool InvariantsHold() const;

 private:
  friend RecordFile* OpenRecordFile(std::string_view, uint32_t, uint32_t, RecordOpenStatus*,
                                    RecordAccess);
  friend RecordFile* CreateRecordFile(std::string_view, uint32_t, uint32_t, RecordOpenStatus*);
  friend bool CloseRecordFile(RecordFile*);
  friend bool DiscardRecordFile(RecordFile*);
  friend bool DeleteRecordFile(RecordFile*);
  friend struct RecordFileRegistry;

  RecordFile() = default;

  uint64_t SlotOffset(uint32_t slot) const {
    return kRecordHeaderSize + static_cast<uint64_t>(slot) * recordSize_;
  }
  uint64_t SlotAreaEnd() const { return SlotOffset(slotCount_); }
  bool ReadHeader(RecordOpenStatus* status);
  void ValidateHeader();
  bool WriteHeader(bool stampVersion);
  bool FlushToDisk();
  // Sets the modified flag on disk before a change; false when it could not be made durable.
  bool BeginChange();
  bool ReadWord(uint32_t slot, uint32_t* word);
  bool WriteWord(uint32_t slot, uint32_t word);
  bool WriteRecord(uint32_t slot, std::span<uint8_t> record);
  bool AllocateSlot(uint32_t* slot, bool* fromFreeList);
  void Check() const;

  std::string path_;
  int diskFile_ = -1;
  uint32_t magic_ = 0;
  uint32_t writerVersion_ = 0;
  uint32_t usedCount_ = 0;
  uint32_t slotCount_ = 0;
  uint32_t freeHead_ = kRecordEndOfList;
  uint32_t recordSize_ = 0;
  uint32_t trailingOffset_ = 0;
  uint32_t flags_ = 0;
  // The modified flag is on disk (read so at open, or written and flushed since).
  bool markDurable_ = false;
  // Opened with RecordAccess::ReadOnly (not merely a file the system lets us only read).
  bool readOnlyAccess_ = false;
  bool damaged_ = false;
  int openCount_ = 0;
};

}  // namespace codalith
