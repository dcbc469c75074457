#pragma once
// LineSource: how the tokenizer and the parsers read the lines of a text. The line store
// implements it for file buffers; TextLines serves whole files read into memory and tests.
//
// Lines are bytes without their terminator; they may be of any length and hold any byte,
// NUL included.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace codalith {

class LineSource {
 public:
  virtual ~LineSource() = default;
  virtual std::size_t LineCount() const = 0;
  // The text of line i (i < LineCount()). The view stays valid until the next call of Line() on
  // the same source or the next change to the source, whichever comes first; callers that need
  // it longer copy it. A source whose views stay valid for its whole unchanged lifetime says so
  // through ViewsStayValid(), which lets readers skip that copy.
  virtual std::string_view Line(std::size_t i) = 0;
  virtual bool ViewsStayValid() const { return false; }
};

// Lines of an in-memory text: split at '\n', a '\r' right before it dropped; a last line without
// terminator counts, an empty text has no lines. The text is owned, so views stay valid for the
// object's lifetime.
class TextLines : public LineSource {
 public:
  explicit TextLines(std::string text);
  std::size_t LineCount() const override { return starts_.size(); }
  std::string_view Line(std::size_t i) override;
  bool ViewsStayValid() const override { return true; }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
  std::vector<std::size_t> starts_;  // start offset of each line
  std::vector<std::size_t> ends_;    // end offset, terminator excluded
};

// Another source's lines, each copied into one buffer that the next Line() call overwrites: a
// source whose views do not stay valid, as the line store's are (benchmarks and fuzzing check
// that readers cope with it).
class CopiedLines final : public LineSource {
 public:
  explicit CopiedLines(LineSource& lines) : lines_(lines) {}
  std::size_t LineCount() const override { return lines_.LineCount(); }
  std::string_view Line(std::size_t i) override {
    buffer_.assign(lines_.Line(i));
    return buffer_;
  }

 private:
  LineSource& lines_;
  std::string buffer_;
};

}  // namespace codalith
