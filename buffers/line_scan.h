#pragma once
// Finding lines again in a disk file: the lengths and line ends of lines that lie back to back
// from an offset, found the way loading finds them (a line ends at a line feed; a carriage
// return right before it makes the end CR LF). Recovery uses it for the stretches of a buffer
// that still lie in the file as it was loaded, which the recovery file does not list line by
// line.

#include <cstdint>
#include <string>
#include <vector>

#include "buffers/file_buffer.h"

namespace codalith {

class LineScanner {
 public:
  explicit LineScanner(int file);

  // Appends to `lines` the lengths and line ends of the `count` lines that start at `offset`. False
  // when the file ends (or cannot be read) before the last of them. Scans that follow one another
  // through the file read each block once.
  bool Scan(uint32_t offset, uint32_t count, LineTable& lines);

 private:
  bool Fill(uint64_t at);

  int file_;
  uint64_t size_;
  std::string block_;
  uint64_t blockStart_ = 0, blockEnd_ = 0;  // the file's bytes block_ holds
};

}  // namespace codalith
