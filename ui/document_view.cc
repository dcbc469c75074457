#include "ui/document_view.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <string>

#include "base/key_code.h"
#include "base/message_queue.h"
#include "buffers/file_buffer.h"
#include "buffers/line_store.h"
#include "buffers/text_units.h"
#include "editor/mouse_select.h"
#include "ui/key_translation.h"
#include "view/window_list.h"

namespace codalith {
namespace {

constexpr int kDragRepeatMs = 50;  // auto-scroll pace while the pointer is held still

// Draws a line one character per column, so that the caret and the selection, which the core
// measures in columns, line up with the text even where a glyph comes from a fallback font
// with another width. An invalid byte shows as U+FFFD, a control character as its picture,
// and a tab reaches the next tab stop.
void DrawLine(QPainter& p, std::string_view bytes, int32_t tabWidth, int32_t left, int32_t baseline,
              int32_t charWidth, int32_t clipRight) {
  uint32_t column = 0;
  for (uint32_t i = 0; i < bytes.size();) {
    uint32_t n = CharBytesAt(bytes, i);
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '\t') {
      column = (column / static_cast<uint32_t>(tabWidth) + 1) * static_cast<uint32_t>(tabWidth);
    } else {
      const int32_t x = left + static_cast<int32_t>(column) * charWidth;
      if (x > clipRight) break;
      if (x + charWidth >= 0 && c != ' ') {
        QString ch;
        if (n == 1 && c >= 0x80)
          ch = QChar(0xFFFD);
        else if (n == 1 && c < 0x20)
          ch = QChar(0x2400 + c);  // control pictures
        else
          ch = QString::fromUtf8(bytes.data() + i, static_cast<qsizetype>(n));
        p.drawText(x, baseline, ch);
      }
      ++column;
    }
    i += n;
  }
}

}  // namespace

QtWindowMetrics::QtWindowMetrics(const QFont& font) {
  QFontMetrics fm(font);
  charWidth_ = std::max(1, fm.horizontalAdvance(QLatin1Char('M')));
  lineHeight_ = std::max(1, fm.lineSpacing());
  ascent_ = fm.ascent();
  systemNWidth_ =
      std::max(1, QFontMetrics(QGuiApplication::font()).horizontalAdvance(QLatin1Char('N')));
}

int32_t QtWindowMetrics::Rows(const DocumentWindow& window) const {
  auto* view = static_cast<const QWidget*>(window.platformWindow);
  if (!view) return 40;
  return std::max(1, view->height() / lineHeight_);
}

int32_t QtWindowMetrics::TextX(const DocumentWindow&, std::string_view text, uint32_t index,
                               int32_t tabWidth) const {
  if (index > text.size()) {
    uint32_t extra = index == UINT32_MAX ? 1 : index - static_cast<uint32_t>(text.size());
    return static_cast<int32_t>(ColumnOfIndex(text, static_cast<uint32_t>(text.size()), tabWidth) +
                                extra) *
           charWidth_;
  }
  return static_cast<int32_t>(ColumnOfIndex(text, index, tabWidth)) * charWidth_;
}

uint32_t QtWindowMetrics::IndexAtTextX(const DocumentWindow&, std::string_view text, int32_t x,
                                       int32_t tabWidth) const {
  if (x <= 0) return 0;
  uint32_t column = static_cast<uint32_t>((x + charWidth_ / 2) / charWidth_);
  return IndexOfColumn(text, column, tabWidth);
}

int32_t QtWindowMetrics::HorizontalStep(const DocumentWindow&, int32_t tabWidth) const {
  return tabWidth * charWidth_;
}

DocumentView::DocumentView(const WindowList& windows, WindowId windowId, MessageQueue& queue,
                           const QtWindowMetrics& metrics, const QFont& font, QWidget* parent)
    : QWidget(parent),
      windows_(windows),
      windowId_(windowId),
      queue_(queue),
      metrics_(metrics),
      font_(font) {
  setObjectName("swmgr");
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  if (DocumentWindow* w = Window()) w->platformWindow = this;
  setMouseTracking(true);  // for the pointer's shape over the hit zones
  dragTimer_.setInterval(kDragRepeatMs);
  connect(&dragTimer_, &QTimer::timeout, this, &DocumentView::RepeatOutsideText);
}

DocumentWindow* DocumentView::Window() const {
  return windows_.Find(windowId_);
}

// The margin's icons of a line: an arrow where a source link starts or ends, a flag on a
// bookmark's line, in the zones the mouse hit test gives them.
void DocumentView::DrawMarginIcons(QPainter& p, const FileBuffer& buffer, int32_t line,
                                   int32_t marginLeft, int32_t y, int32_t lh) {
  const MarginMarkQuery& marks = windows_.marginMarks();
  const int32_t mid = y + lh / 2;
  if (marks.hasSourceLink && marks.hasSourceLink(buffer, line)) {
    const int32_t x = marginLeft + 2;
    p.fillRect(x, mid - 1, kFileLinkIconWidth - 6, 3, QColor(0, 90, 200));
    const QPoint head[] = {QPoint(x + kFileLinkIconWidth - 6, mid - 4),
                           QPoint(x + kFileLinkIconWidth - 2, mid + 1),
                           QPoint(x + kFileLinkIconWidth - 6, mid + 5)};
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 90, 200));
    p.drawPolygon(head, 3);
  }
  if (marks.hasBookmark && marks.hasBookmark(buffer, line)) {
    const int32_t x = marginLeft + kFileLinkIconWidth + 2;
    p.fillRect(x, y + 2, 2, lh - 4, QColor(90, 60, 20));
    const QPoint flag[] = {QPoint(x + 2, y + 2), QPoint(x + kBookMarkIconWidth - 3, y + lh / 4 + 1),
                           QPoint(x + 2, y + lh / 2 + 1)};
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 30, 30));
    p.drawPolygon(flag, 3);
  }
  p.setBrush(Qt::NoBrush);
}

void DocumentView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().base());
  DocumentWindow* w = Window();
  if (!w || !w->buffer) return;
  FileBuffer& buffer = *w->buffer;
  p.setFont(font_);
  const int32_t tabWidth = w->Options().tabWidth;
  const int32_t cw = metrics_.charWidth(), lh = metrics_.lineHeight();
  const int32_t left = w->textLeft - w->horizontalOffset;
  const EditRange& sel = w->selection.range;
  const int32_t lines = LineCount(buffer);
  const int32_t rows = height() / lh + 1;
  std::string bytes;
  for (int32_t row = 0; row < rows; ++row) {
    int32_t line = w->topLine + row;
    if (line >= lines) break;
    const int32_t y = row * lh;
    GetLineBytes(buffer, line, bytes);
    // The selection on this line, in columns; a selection that goes on past the line's end
    // shows one more column for the line break.
    if (w->selection.column() && line >= sel.lnFirst && line <= sel.lnLast) {
      // A column selection covers the characters between its pixel bounds on every line.
      const int32_t x1 = w->IndexToX(line, w->XToIndex(line, w->selection.xLeft));
      const int32_t x2 = w->IndexToX(line, w->XToIndex(line, w->selection.xRight));
      p.fillRect(x1, y, x2 - x1, lh, palette().highlight());
    } else if (sel.fExtended && line >= sel.lnFirst && line <= sel.lnLast) {
      uint32_t from = line == sel.lnFirst ? sel.ichFirst : 0;
      bool toEnd = line < sel.lnLast || sel.ichLim > bytes.size();
      uint32_t to = toEnd ? static_cast<uint32_t>(bytes.size()) : sel.ichLim;
      int32_t x1 = static_cast<int32_t>(
          ColumnOfIndex(bytes, std::min<uint32_t>(from, bytes.size()), tabWidth));
      int32_t x2 = static_cast<int32_t>(ColumnOfIndex(bytes, to, tabWidth)) + (toEnd ? 1 : 0);
      p.fillRect(left + x1 * cw, y, (x2 - x1) * cw, lh, palette().highlight());
    }
    DrawMarginIcons(p, buffer, line, w->textLeft - w->marginWidth, y, lh);
    p.setPen(palette().text().color());
    DrawLine(p, bytes, tabWidth, left, y + metrics_.ascent(), cw, width());
  }
  // The caret, at the selection's start when nothing is selected.
  if (!sel.fExtended && sel.lnFirst >= w->topLine && sel.lnFirst < w->topLine + rows) {
    if (sel.lnFirst < lines)
      GetLineBytes(buffer, sel.lnFirst, bytes);
    else
      bytes.clear();
    uint32_t index = std::min<uint32_t>(sel.ichFirst, static_cast<uint32_t>(bytes.size()));
    int32_t x = left + static_cast<int32_t>(ColumnOfIndex(bytes, index, tabWidth)) * cw;
    const int32_t y = (sel.lnFirst - w->topLine) * lh;
    if (w->selection.flags & kSelMargin) {
      // A caret between lines points at the boundary above its line: typing opens a line there.
      p.fillRect(x - cw, y, 2 * cw, 2, palette().text());
      p.fillRect(x - 1, y, 2, lh / 2, palette().text());
    } else {
      p.fillRect(x, y, 2, lh, palette().text());
    }
  }
}

void DocumentView::keyPressEvent(QKeyEvent* e) {
  TranslatedKey key = TranslateKeyEvent(*e);
  if (key.Empty()) {
    QWidget::keyPressEvent(e);
    return;
  }
  CoreMessage m;
  m.kind = MessageKind::Key;
  m.keyCode = key.keyCode;
  m.text = std::move(key.text);
  m.window = windowId_;
  queue_.Post(std::move(m));
  e->accept();
}

void DocumentView::focusInEvent(QFocusEvent* e) {
  CoreMessage m;
  m.kind = MessageKind::WindowFocus;
  m.window = windowId_;
  queue_.Post(std::move(m));
  QWidget::focusInEvent(e);
}

void DocumentView::resizeEvent(QResizeEvent* e) {
  if (DocumentWindow* w = Window()) {
    w->textRight = width();
    w->flags |= kWinUpdateRows;
  }
  QWidget::resizeEvent(e);
}

}  // namespace codalith

namespace codalith {

void DocumentView::PostButton(QMouseEvent* e, bool doubleClick) {
  const uint32_t code = TranslateMouseEvent(*e, doubleClick);
  if (code == 0) return;
  CoreMessage m;
  m.kind = MessageKind::MouseButton;
  m.keyCode = code;
  m.window = windowId_;
  m.x = e->position().toPoint().x();
  m.y = e->position().toPoint().y();
  queue_.Post(std::move(m));
  dragPoint_ = e->position().toPoint();
  if (e->button() == Qt::LeftButton) dragTimer_.start();
}

void DocumentView::PostMove(QPoint point, Qt::MouseButtons buttons) {
  CoreMessage m;
  m.kind = MessageKind::MouseMove;
  m.window = windowId_;
  m.x = point.x();
  m.y = point.y();
  m.argument = MouseButtonBits(buttons);
  queue_.Post(std::move(m));
}

void DocumentView::mousePressEvent(QMouseEvent* e) {
  PostButton(e, false);
  e->accept();
}

void DocumentView::mouseDoubleClickEvent(QMouseEvent* e) {
  PostButton(e, true);
  e->accept();
}

void DocumentView::mouseMoveEvent(QMouseEvent* e) {
  dragPoint_ = e->position().toPoint();
  // Hovering only shapes the pointer; the core hears of moves while a button is held.
  if (e->buttons() != Qt::NoButton)
    PostMove(dragPoint_, e->buttons());
  else
    ShapePointer(dragPoint_);
  e->accept();
}

void DocumentView::ShapePointer(QPoint point) {
  const DocumentWindow* w = Window();
  if (!w || !w->buffer) return;
  switch (HitTest(*w, point.x(), point.y()).zone) {
    case HitZone::Text:
      setCursor(Qt::IBeamCursor);
      break;
    case HitZone::Margin:
      setCursor(Qt::PointingHandCursor);  // whole lines
      break;
    case HitZone::BetweenLines:
      setCursor(Qt::SplitVCursor);  // the boundary above a line
      break;
    case HitZone::SourceLink:
    case HitZone::Bookmark:
    case HitZone::None:
      setCursor(Qt::ArrowCursor);
      break;
  }
}

void DocumentView::mouseReleaseEvent(QMouseEvent* e) {
  if (!(e->buttons() & Qt::LeftButton)) dragTimer_.stop();
  PostMove(e->position().toPoint(), e->buttons());
  e->accept();
}

void DocumentView::RepeatOutsideText() {
  const DocumentWindow* w = Window();
  if (!w || !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
    dragTimer_.stop();
    return;
  }
  // Inside the text the core follows real moves; outside it the held pointer keeps scrolling.
  const int32_t rows = w->Rows() * metrics_.lineHeight();
  if (dragPoint_.y() >= 0 && dragPoint_.y() < rows && dragPoint_.x() > w->textLeft &&
      dragPoint_.x() < w->textRight)
    return;
  PostMove(dragPoint_, Qt::LeftButton);
}

}  // namespace codalith
