#pragma once
// A line store over a fresh scratch file in a temporary folder, with a small page cache and a
// recording front end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/batch_frontend.h"
#include "base/alerts.h"
#include "base/last_error.h"
#include "buffers/edit_bracket.h"
#include "buffers/file_buffer.h"
#include "buffers/line_store.h"
#include "buffers/undo.h"
#include "platform/file_io.h"
#include "storage/disk_file_table.h"
#include "test_support.h"

namespace codalith {

class LineStoreTest : public ::testing::Test {
 protected:
  explicit LineStoreTest(int cachePages = 8) : cachePages_(cachePages) {}
  void SetUp() override {
    ASSERT_TRUE(InitDiskFiles(cachePages_));
    SetFrontend(&frontend_);
    ClearErrorState();
    scratch_ = DiskFiles().NewTempFile("TFXXXXXX", std::nullopt, dir_.path(), nullptr);
    ASSERT_GE(scratch_, 0);
    ASSERT_TRUE(InitLineStore(scratch_));
    ASSERT_TRUE(CreateSpecialBuffers(special_));
    SetUndoLevels(0);
    SetCommandFailed(false);
  }
  void TearDown() override {
    SetFileSystem(nullptr);
    ShutdownLineStore();
    ShutdownDiskFiles();
    SetFrontend(nullptr);
  }

  static std::vector<std::string> Lines(FileBuffer& b) {
    std::vector<std::string> out(static_cast<size_t>(b.lineCount));
    for (int32_t i = 0; i < b.lineCount; ++i) EXPECT_TRUE(GetLineBytes(b, i, out[i])) << i;
    return out;
  }
  // The bytes a save "as loaded" would write: every stored line, the last one's terminator
  // left out when the text does not end with one.
  static std::string Saved(FileBuffer& b) {
    std::string out, line;
    for (int32_t i = 0; i < b.lineCount; ++i) {
      EXPECT_TRUE(GetStoredBytes(b, i, line));
      if (i == b.lineCount - 1 && !(b.flags & kBufLastLineTerminated))
        line.resize(line.size() - LineEndBytes(b.lines.End(static_cast<size_t>(i))));
      out += line;
    }
    return out;
  }
  // A buffer loaded from a file holding `bytes`.
  FileBuffer* Load(const std::string& bytes, const std::string& name = "f.txt") {
    std::string path = dir_.File(name);
    testing::WriteFileBytes(path, bytes);
    int file = DiskFiles().OpenDiskFile(path, /*create=*/false, /*readOnly=*/true);
    EXPECT_GE(file, 0);
    FileBuffer* b = NewFileBuffer(path, /*ownFile=*/false);
    b->backingFile = file;
    EXPECT_TRUE(LoadLines(*b, file, -1, -1));
    b->flags &= ~kBufDirty;
    return b;
  }
  std::vector<std::string> Alerts(const std::string& prefix = "error: ") const {
    std::vector<std::string> out;
    for (const auto& l : frontend_.lines)
      if (l.rfind(prefix, 0) == 0) out.push_back(l.substr(prefix.size()));
    return out;
  }

  int cachePages_;
  testing::ScopedTempDir dir_;
  BatchFrontend frontend_{BatchFrontend::Output::Record};
  int scratch_ = -1;
  SpecialBuffers special_;  // what an application record holds; an editing test hands it on
};

}  // namespace codalith
