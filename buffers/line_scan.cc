/*
 * Rebuilds line-table entries for lines that lie back to back in a disk file, walking forward with
 * memchr through one cached block at a time. Fill reads up to 256 KB at an offset into block_, and
 * Scan refills only when its cursor leaves that window, so scans that follow each other reuse the
 * block. A carriage return at the end of one block is carried over to the next.
 */
#include "buffers/line_scan.h"

#include <algorithm>
#include <cstring>

#include "storage/disk_file_table.h"

namespace codalith {
namespace {

constexpr uint64_t kScanBlock = 256 * 1024;

}  // namespace

LineScanner::LineScanner(int file) : file_(file), size_(DiskFiles().fileSize(file)) {}

bool LineScanner::Fill(uint64_t at) {
  // An offset at or past the file size fails, so Scan returns false when the requested lines run
  // past the end of the file.
  if (at >= size_ || !DiskFiles().Get(file_)) return false;
  const uint32_t n = static_cast<uint32_t>(std::min(kScanBlock, size_ - at));
  block_.resize(n);
  if (!DiskFiles().SeekDiskFile(file_, static_cast<uint32_t>(at)) ||
      DiskFiles().ReadBytes(file_, block_.data(), n) != n) {
    // After a failed read the window is emptied, so the next Scan refills it instead of using
    // partial bytes.
    blockStart_ = blockEnd_ = 0;
    return false;
  }
  blockStart_ = at;
  blockEnd_ = at + n;
  return true;
}

bool LineScanner::Scan(uint32_t offset, uint32_t count, LineTable& lines) {
  uint64_t lineStart = offset, cursor = offset;
  bool crBefore = false;  // the byte before `cursor` is a carriage return of this line
  while (count > 0) {
    if (cursor < blockStart_ || cursor >= blockEnd_) {
      if (!Fill(cursor)) return false;
    }
    const char* p = block_.data() + (cursor - blockStart_);
    const size_t n = blockEnd_ - cursor;
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', n));
    if (!lf) {
      // No line feed is left in this block. Remember whether its last byte is a carriage return,
      // because the line feed may be the first byte of the next block.
      crBefore = p[n - 1] == '\r';
      cursor = blockEnd_;
      continue;
    }
    const uint64_t lineEnd = cursor + static_cast<uint64_t>(lf - p) + 1;
    const uint64_t length = lineEnd - lineStart;
    if (length > 0xFFFFFFFFull) return false;
    // For "ab\r\n" the length is 4 and lf[-1] is '\r', so the end is CR LF. When the line feed is
    // the block's first byte, crBefore stands in for lf[-1]. A lone "\n" has length 1 and always
    // ends LF.
    const bool cr = length >= 2 && (lf > p ? lf[-1] == '\r' : crBefore);
    lines.PushBack(static_cast<uint32_t>(length), cr ? LineEnd::kCrLf : LineEnd::kLf);
    lineStart = cursor = lineEnd;
    crBefore = false;
    --count;
  }
  return true;
}

}  // namespace codalith
