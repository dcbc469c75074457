#pragma once
// Searching the text of a file that is not open: the file is read whole into memory and its
// lines are matched there, without a buffer, a private copy or the line store.
//
// A text read this way is split into lines at LF; a CR right before the LF belongs to the line
// end, and the LF after the last line is no line of its own (an empty file has no lines). Each
// line is cut to kMaxDiskLineLength bytes before it is matched or handed on.
//
// When every match must contain some literal (literal_scan.h), the whole text is scanned for
// that literal and only the lines where it occurs are matched; the lines found are the same as
// when every line is matched.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "search/pattern.h"

namespace codalith {

inline constexpr std::size_t kMaxDiskLineLength = 2046;

// Which lines a search lists.
enum class ListedLines { Matching, NonMatching };

// Called for each line found, in order, with the line's index (from 0) and its text (cut as
// above, without the line end). Answers false to stop the scan.
using FoundLineSink = std::function<bool(int32_t line, std::string_view text)>;

enum class ScanEnd { Completed, Stopped };

// The lines of `text` that the pattern matches (ListedLines::NonMatching: does not match).
ScanEnd ScanTextLines(std::string_view text, CompiledPattern& pattern, ListedLines listed,
                      const FoundLineSink& found);

// The memory files are read into, kept from one file to the next so that a search of many
// files allocates (and clears) nothing per file; after a large file it is given back.
class FileReadBuffer {
 public:
  // Reads the regular file at `path` whole: 0, or -errno (-EISDIR for a folder, -EINVAL for
  // anything else that is not a regular file, which is never opened).
  int Read(const std::string& path);
  std::string_view text() const { return {data_.get(), size_}; }

 private:
  bool Reserve(std::size_t bytes);

  std::unique_ptr<char[]> data_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
};

// Reads the file at `path` into `buffer` and scans it. 0, or -errno when the file could not be
// read (nothing is then reported found).
int ScanDiskFile(const std::string& path, CompiledPattern& pattern, ListedLines listed,
                 const FoundLineSink& found, FileReadBuffer& buffer, ScanEnd* end = nullptr);

}  // namespace codalith
