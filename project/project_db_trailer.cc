// An open project's trailer: the project options and both indexes, stored in the project
// file's trailing area (project_files.h draws the layout). It is read at open and written
// only by a flush or a close, and only when it no longer matches what is in memory.

#include <new>
#include <span>
#include <vector>

#include "platform/file_io.h"
#include "project/db_bytes.h"
#include "project/project_db.h"
#include "storage/disk_file_table.h"

namespace codalith {
namespace {

bool ReadExact(int file, std::span<uint8_t> out) {
  return DiskFiles().ReadBytes(file, out.data(), static_cast<uint32_t>(out.size())) ==
         static_cast<int64_t>(out.size());
}

}  // namespace

// The trailer is rewritten only when stale: on a large tree it is tens of megabytes, and most
// flushes (a file parsed again to the same symbols, time stamps recorded) leave it as it is.
bool OpenProject::TrailerStale() const {
  return (state & kProjTrailerModified) || files.entries() != storedFileEntries;
}

// Counts are checked against the bytes the file holds and every record number against its
// file before anything is allocated or kept.
OpenProject::TrailerRead OpenProject::ReadTrailer(SymbolIndexLoad load) {
  const bool deferSymbols = load == SymbolIndexLoad::Deferred;
  RecordFile* pr = files.file();
  RecordFile* ps = symbols.file();
  uint64_t available = pr->TrailingBytesAvailable();
  if (available < kTrailerFixedSize + kSymbolIndexHeaderSize || !pr->SeekTrailingOffset())
    return TrailerRead::Damaged;
  uint8_t head[kTrailerFixedSize + kSymbolIndexHeaderSize];
  if (!ReadExact(pr->diskFile(), head)) return TrailerRead::Damaged;
  SymbolIndexHeader header =
      DecodeSymbolIndexHeader(std::span<const uint8_t>(head + kTrailerFixedSize, 28));
  uint64_t used = pr->usedCount();
  // The index holds one entry for each record a chain reaches: never more than the symbol
  // file's live records.
  if (header.elementSize != kSymbolIndexElementSize || header.count > ps->usedCount() ||
      sizeof head + 4ull * header.count + 4ull * used > available)
    return TrailerRead::Damaged;
  const uint64_t symbolEntriesAt = uint64_t{pr->trailingOffset()} + sizeof head;
  std::vector<uint32_t> symbolEntries, fileEntries;
  if (!deferSymbols) {
    try {
      symbolEntries.resize(header.count);
    } catch (const std::bad_alloc&) {
      return TrailerRead::NoMemory;
    }
    // The symbol index is the bulk of the trailer (tens of megabytes on a large tree): its
    // little-endian words are read straight into the entries, then decoded in place.
    if (!ReadExact(pr->diskFile(),
                   std::span<uint8_t>(reinterpret_cast<uint8_t*>(symbolEntries.data()),
                                      4ull * header.count)))
      return TrailerRead::Damaged;
    std::vector<bool> seen(ps->slotCount(), false);
    for (size_t i = 0; i < header.count; ++i) {
      uint32_t e = dbbytes::GetU32(
          std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(symbolEntries.data()),
                                   4ull * header.count),
          4 * i);
      // A record named twice (a zeroed run of entries names record 0 again and again).
      if (SymbolEntryRecord(e) >= ps->slotCount() || seen[SymbolEntryRecord(e)])
        return TrailerRead::Damaged;
      seen[SymbolEntryRecord(e)] = true;
      symbolEntries[i] = e;
    }
  } else if (!DiskFiles().SeekDiskFile(
                 pr->diskFile(), static_cast<uint32_t>(symbolEntriesAt + 4ull * header.count))) {
    return TrailerRead::Damaged;
  }
  try {
    fileEntries.resize(used);
  } catch (const std::bad_alloc&) {
    return TrailerRead::NoMemory;
  }
  // Read straight into the entries and decoded in place, as the symbol index above.
  const std::span<uint8_t> fileBytes(reinterpret_cast<uint8_t*>(fileEntries.data()), 4 * used);
  if (!ReadExact(pr->diskFile(), fileBytes)) return TrailerRead::Damaged;
  std::vector<bool> seenFiles(pr->slotCount(), false);
  for (size_t i = 0; i < used; ++i) {
    uint32_t e = dbbytes::GetU32(fileBytes, 4 * i);
    if (FileEntryRecord(e) >= pr->slotCount() || seenFiles[FileEntryRecord(e)])
      return TrailerRead::Damaged;
    seenFiles[FileEntryRecord(e)] = true;
    fileEntries[i] = e & (0xFFFFFF | kFileNeedsIndex | kFileNeedsSymbols);
  }
  options = TrailerOptions(head);
  if (deferSymbols) {
    const int disk = pr->diskFile();
    symbols.LoadDeferredIndex(header.count, header.flags,
                              [disk, symbolEntriesAt](uint64_t first, std::span<uint8_t> out) {
                                return DiskFiles().SeekDiskFile(
                                           disk,
                                           static_cast<uint32_t>(symbolEntriesAt + 4 * first)) &&
                                       ReadExact(disk, out);
                              });
  } else {
    symbols.LoadIndex(std::move(symbolEntries), header.flags);
  }
  // A query never writes the trailer back: it keeps no copy to tell a stale one by.
  if (!(state & kProjQueryOnly)) storedFileEntries = fileEntries;
  files.LoadIndex(std::move(fileEntries), std::move(seenFiles));
  return TrailerRead::Ok;
}

bool OpenProject::WriteTrailer() {
  RecordFile* pr = files.file();
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(kTrailerFixedSize);
    EncodeTrailerFixed(options, bytes);
    symbols.EncodeIndex(&bytes);
    size_t at = bytes.size();
    bytes.resize(at + 4 * files.entries().size());
    for (uint32_t e : files.entries()) {
      dbbytes::PutU32(bytes, at, e);
      at += 4;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!pr->PositionAtTrailingArea()) return false;
  if (DiskFiles().WriteBytes(pr->diskFile(), bytes.data(), static_cast<uint32_t>(bytes.size())) !=
      static_cast<int64_t>(bytes.size()))
    return false;
  state &= ~kProjTrailerModified;
  storedFileEntries = files.entries();
  return true;
}

}  // namespace codalith
