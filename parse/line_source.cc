/*
 * Splits an owned text into lines once by recording each line's start and end offsets, so Line()
 * only slices views out of the stored text.
 */
#include "parse/line_source.h"

namespace codalith {

TextLines::TextLines(std::string text) : text_(std::move(text)) {
  std::size_t start = 0;
  while (start < text_.size()) {
    std::size_t nl = text_.find('\n', start);
    const std::size_t next = nl == std::string::npos ? text_.size() : nl + 1;
    std::size_t end = nl == std::string::npos ? text_.size() : nl;
    // Only a '\r' right before '\n' is dropped: "a\r\nb" gives "a" and "b", and an unterminated
    // last line keeps a trailing '\r'.
    if (nl != std::string::npos && end > start && text_[end - 1] == '\r') --end;
    starts_.push_back(start);
    ends_.push_back(end);
    start = next;
  }
}

std::string_view TextLines::Line(std::size_t i) {
  // An index past the last line gives an empty view.
  if (i >= starts_.size()) return {};
  return std::string_view(text_).substr(starts_[i], ends_[i] - starts_[i]);
}

}  // namespace codalith
