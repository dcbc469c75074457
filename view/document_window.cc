#include "view/document_window.h"

#include "buffers/file_buffer.h"
#include "buffers/line_store.h"
#include "buffers/text_units.h"
#include "view/edit_options.h"
#include "view/window_list.h"

namespace codalith {

int32_t FixedMetrics::TextX(const DocumentWindow&, std::string_view text, uint32_t index,
                            int32_t tabWidth) const {
  if (index == kLineEndIndex) index = static_cast<uint32_t>(text.size()) + 1;
  return static_cast<int32_t>(ColumnOfIndex(text, index, tabWidth)) * charWidth_;
}

uint32_t FixedMetrics::IndexAtTextX(const DocumentWindow&, std::string_view text, int32_t x,
                                    int32_t tabWidth) const {
  if (x <= 0) return 0;
  // The boundary nearest to x: the middle of a character already counts as after it.
  const uint32_t column = static_cast<uint32_t>((x + charWidth_ / 2) / charWidth_);
  uint32_t i = IndexOfColumn(text, column, tabWidth);
  if (i < text.size() && text[i] == '\t') {
    uint32_t start = ColumnOfIndex(text, i, tabWidth) * static_cast<uint32_t>(charWidth_);
    uint32_t end = ColumnOfIndex(text, i + 1, tabWidth) * static_cast<uint32_t>(charWidth_);
    if (static_cast<uint32_t>(x) * 2 >= start + end) ++i;
  }
  return i;
}

const WindowMetrics& DefaultWindowMetrics() {
  static const FixedMetrics fixed;
  return fixed;
}

const WindowMetrics& DocumentWindow::Metrics() const {
  return list ? list->metrics() : DefaultWindowMetrics();
}

DocumentOptions DocumentWindow::Options() const {
  return list ? list->OptionsFor(*buffer) : LimitEditOptions(DocumentOptions{});
}

int32_t DocumentWindow::Rows() const {
  int32_t rows = Metrics().Rows(*this);
  return rows > 0 ? rows : 1;
}

int32_t DocumentWindow::IndexToX(int32_t line, uint32_t index) const {
  std::string text;
  GetLineBytes(*buffer, line, text);
  return textLeft - horizontalOffset + Metrics().TextX(*this, text, index, Options().tabWidth);
}

uint32_t DocumentWindow::XToIndex(int32_t line, int32_t x) const {
  std::string text;
  GetLineBytes(*buffer, line, text);
  return Metrics().IndexAtTextX(*this, text, x - textLeft + horizontalOffset, Options().tabWidth);
}

}  // namespace codalith
