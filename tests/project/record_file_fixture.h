#pragma once
// Shared set-up of the record-file tests: a small page cache, a recording front end, a
// temporary folder, and helpers that build and inspect raw file bytes.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/batch_frontend.h"
#include "base/alerts.h"
#include "base/last_error.h"
#include "platform/file_io.h"
#include "project/record_file.h"
#include "storage/disk_file_table.h"
#include "test_support.h"

namespace codalith::testing {

inline void AppendU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline uint32_t U32At(const std::string& bytes, size_t at) {
  if (at + 4 > bytes.size()) return 0xDEADBEEF;
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i)
    v = v << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
  return v;
}

struct RawHeader {
  uint32_t magic = 0x814;
  uint32_t version = kRecordWriterVersion;
  uint32_t used = 0;
  uint32_t slots = 0;
  uint32_t freeHead = kRecordEndOfList;
  uint32_t recordSize = 16;
  uint32_t trailing = 512;
  uint32_t flags = 0;
};

// The 512 header bytes, written out field by field.
inline std::string HeaderBytes(const RawHeader& h) {
  std::string out;
  for (uint32_t v :
       {h.magic, h.version, h.used, h.slots, h.freeHead, h.recordSize, h.trailing, h.flags})
    AppendU32(out, v);
  out.resize(512, '\0');
  return out;
}

// One slot: its first word, then `fill` up to the record size.
inline std::string SlotBytes(uint32_t first, uint32_t recordSize, char fill = '\0') {
  std::string out;
  AppendU32(out, first);
  out.resize(recordSize, fill);
  return out;
}

class RecordFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(InitDiskFiles(8));
    SetFrontend(&frontend_);
    ClearErrorState();
    DiskFiles().ClearErrors();
  }
  void TearDown() override {
    EXPECT_EQ(OpenRecordFileCount(), 0) << "a test left a record file open";
    SetFileSystem(nullptr);
    ShutdownDiskFiles();
    SetFrontend(nullptr);
  }

  // A record of the file's size: the marker word left zero, then `text` from byte 4.
  static std::vector<uint8_t> Record(uint32_t size, const std::string& text) {
    std::vector<uint8_t> r(size, 0);
    for (size_t i = 0; i < text.size() && 4 + i < size; ++i)
      r[4 + i] = static_cast<uint8_t>(text[i]);
    return r;
  }
  static std::string Payload(const std::vector<uint8_t>& record) {
    return std::string(record.begin() + 4, record.end());
  }
  uint32_t DiskFlags(const std::string& path) { return U32At(ReadFileBytes(path), 28); }

  BatchFrontend frontend_{BatchFrontend::Output::Record};
  ScopedTempDir dir_;
};

}  // namespace codalith::testing
