/*
 * Answers the window lookups that depend on its owning list. Metrics and edit options come from
 * the list when there is one, else from a shared FixedMetrics and the limited defaults. Pixel
 * conversions go through the line's layout, shifted by textLeft and the horizontal offset.
 */
#include "view/document_window.h"

#include "buffers/file_buffer.h"
#include "buffers/line_store.h"
#include "view/edit_options.h"
#include "view/line_layout.h"
#include "view/window_list.h"
#include "view/window_rows.h"

namespace codalith {

int32_t FixedMetrics::CharWidth(const DocumentWindow&, char32_t c) const {
  return IsWideChar(c) ? 2 * charWidth_ : charWidth_;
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
  // At least one row, even when the metrics report none.
  return rows > 0 ? rows : 1;
}

int32_t DocumentWindow::IndexToX(int32_t line, uint32_t index) const {
  const LineLayout& layout = LayoutLine(*this, line, false);
  // Past the line's end the position lies one "N" beyond the text (a selection through the
  // line's end highlights that much).
  const int32_t past = index > layout.length ? Metrics().SystemNWidth(*this) : 0;
  // Example: textLeft 32, horizontalOffset 16 and layout x 40 give client x 56.
  return textLeft - horizontalOffset + layout.XOfIndex(index) + past;
}

uint32_t DocumentWindow::XToIndex(int32_t line, int32_t x) const {
  return LayoutLine(*this, line, false).IndexAtX(x - textLeft + horizontalOffset);
}

}  // namespace codalith
