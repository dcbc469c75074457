// Feeds arbitrary bytes to the record-file reader. The input is written whole to a temporary
// file and opened as a record file (asking for the magic and record size its own header
// names, when that size is usable, so that most inputs get past the format check). When it
// opens: every slot is read, the free list and the trailing value are walked, and a few adds,
// deletes, writes and rebuilds chosen by the input's last bytes run. Checks: no crash, hang or
// sanitizer report; the in-memory invariants hold after every step; a successful rebuild
// leaves a sound free list; a file closed as sound reopens without its crash mark.

#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "project/record_file.h"
#include "storage/disk_file_table.h"

namespace {

using namespace codalith;

void Check(bool condition) {
  if (!condition) std::abort();
}

std::string g_dir;

void RemoveDir() {
  if (g_dir.empty()) return;
  unlink((g_dir + "/fuzz.db").c_str());
  rmdir(g_dir.c_str());
}

const std::string& FilePath() {
  static const std::string path = [] {
    char tmpl[] = "/tmp/codalith-fuzz-XXXXXX";
    Check(mkdtemp(tmpl) != nullptr);
    g_dir = tmpl;
    atexit(RemoveDir);
    InitDiskFiles(8);
    return g_dir + "/fuzz.db";
  }();
  return path;
}

uint32_t U32At(const uint8_t* data, size_t size, size_t at) {
  if (at + 4 > size) return 0;
  return static_cast<uint32_t>(data[at]) | static_cast<uint32_t>(data[at + 1]) << 8 |
         static_cast<uint32_t>(data[at + 2]) << 16 | static_cast<uint32_t>(data[at + 3]) << 24;
}

// Reads everything a caller could reach: every slot, the free list, the trailing value.
void ReadAll(RecordFile* f, std::vector<uint8_t>& record) {
  const uint32_t slots = f->slotCount();
  uint32_t live = 0;
  for (uint32_t s = 0; s < slots; ++s) {
    if (!f->Read(static_cast<int32_t>(s), record)) break;  // past the end of the file
    if (f->ReadValid(static_cast<int32_t>(s), record)) ++live;
    f->ReadPart(static_cast<int32_t>(s), 2, f->recordSize() - 2, record);
  }
  uint32_t walked = 0;
  for (int32_t s = f->NextUsed(-1, record); s != kNoSlot; s = f->NextUsed(s, record)) ++walked;
  Check(walked <= slots);
  f->FindByName(record, "name");
  f->CheckFreeList();
  std::vector<uint8_t> trailing(4096);
  uint32_t length = 0;
  if (f->ReadTrailingValue(trailing, &length)) Check(length <= trailing.size());
  Check(f->TrailingBytesAvailable() <= DiskFiles().fileSize(f->diskFile()));
  (void)live;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = FilePath();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  FuzzedDataProvider choices(data, size);  // integrals come from the end of the input
  uint32_t magic = U32At(data, size, 0);
  uint32_t recordSize = U32At(data, size, 20);
  if (recordSize < kMinRecordSize || recordSize > 4096) recordSize = 16;

  RecordOpenStatus status;
  RecordFile* f = OpenRecordFile(path, magic, recordSize, &status);
  if (!f) {
    Check(status != RecordOpenStatus::Opened);
    Check(OpenRecordFileCount() == 0);
    return 0;
  }
  Check(f->InvariantsHold());
  std::vector<uint8_t> record(recordSize);
  ReadAll(f, record);

  const int steps = choices.ConsumeIntegralInRange(0, 12);
  for (int i = 0; i < steps; ++i) {
    const uint32_t slots = f->slotCount();
    // In 64 bits: a damaged header may claim 2^31 slots or more, past what int32_t holds.
    const int64_t pick = choices.ConsumeIntegralInRange<int64_t>(-1, int64_t{slots});
    const auto slot = static_cast<int32_t>(std::min<int64_t>(pick, INT32_MAX));
    switch (choices.ConsumeIntegralInRange(0, 5)) {
      case 0:
      case 1: {
        record.assign(recordSize, static_cast<uint8_t>(i));
        int32_t added = f->Add(record);
        if (added != kNoSlot) {
          Check(static_cast<uint32_t>(added) < f->slotCount());
          Check(f->ReadValid(added, record));
        }
        break;
      }
      case 2:
        f->Delete(slot);
        break;
      case 3:
        record.assign(recordSize, 0x5A);
        f->Write(slot, record);
        break;
      case 4:
        if (f->RebuildFreeList()) {
          Check(!f->Damaged());
          Check(f->CheckFreeList());
        }
        break;
      default:
        f->SetModified(false);
        break;
    }
    Check(f->InvariantsHold());
  }
  ReadAll(f, record);

  const bool sound = CloseRecordFile(f);
  Check(OpenRecordFileCount() == 0);
  if (sound) {
    RecordFile* again = OpenRecordFile(path, magic, recordSize);
    Check(again != nullptr);
    Check(!again->Modified());
    DiscardRecordFile(again);
  }
  return 0;
}
