/*
 * Measures the editor font for the layout code and shows one document window as a Qt widget.
 * QtWindowMetrics supplies character widths (a table for ASCII, a cache for other characters when
 * the font is proportional), the line height and the number of rows that fit. DocumentView never
 * edits the window from input: keys, mouse buttons and moves, wheel turns and scroll-bar drags
 * become CoreMessages posted to the queue, tagged with windowId_. Refresh is the way back: it asks
 * UpdateWindowRows what changed, then scrolls or invalidates pixel strips and the caret box.
 * paintEvent then draws the damaged rows through PrepareRow, PaintRow and DrawMargin, reports to
 * FinishPaint, and draws the caret last. The window is looked up by id on every use, so each
 * method copes with it being gone.
 */
#include "ui/document_view.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRawFont>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <string>

#include "base/key_code.h"
#include "base/message_queue.h"
#include "buffers/file_buffer.h"
#include "buffers/line_store.h"
#include "buffers/text_units.h"
#include "editor/mouse_select.h"
#include "parse/syntax_styles.h"
#include "ui/key_translation.h"
#include "view/display_options.h"
#include "view/line_layout.h"
#include "view/window_list.h"

namespace codalith {
namespace {

constexpr int kDragRepeatMs = 50;  // auto-scroll pace while the pointer is held still
constexpr int kCaretBlinkMs = 530;
// These constants are already in Qt's 0xRRGGBB order, unlike the display-option colours, which go
// through FromBgr.
constexpr QRgb kRevisionMarkColour = 0xFFFF00;  // yellow
constexpr QRgb kSelectionColour = 0xADD6FF;     // light blue: syntax colours stay readable
constexpr QRgb kDropMarkColour = 0x808080;

QColor FromBgr(uint32_t bgr) {
  // SwapRedBlue reorders the colour bytes for QRgb, and the top byte is forced to 0xFF so the
  // colour is fully opaque.
  return QColor::fromRgb(SwapRedBlue(bgr) | 0xFF000000u);
}

// The widths the layout measures with: the font's own advances for ASCII (control characters
// take one cell, as their pictures do), one or two cells of a fixed-pitch font for the rest.
int32_t CellsOf(char32_t c) {
  // Used only for fixed-pitch fonts. A wide character spans two cells, so with an 8-pixel cell it
  // is 16 px wide.
  return IsWideChar(c) ? 2 : 1;
}

}  // namespace

QtWindowMetrics::QtWindowMetrics(const QFont& font) {
  SetFont(font);
}

void QtWindowMetrics::SetFont(const QFont& font) {
  font_ = font;
  // Kerning is off, so a drawn string advances by exactly the sum of the per-character widths the
  // layout adds up.
  font_.setKerning(false);
  QFontMetrics fm(font_);
  fixedPitch_ = QFontInfo(font_).fixedPitch();
  raw_ = QRawFont::fromFont(font_);
  charWidth_ = std::max(1, fm.horizontalAdvance(QLatin1Char('M')));
  lineHeight_ = std::max(1, fm.lineSpacing());
  ascent_ = fm.ascent();
  systemNWidth_ =
      std::max(1, QFontMetrics(QGuiApplication::font()).horizontalAdvance(QLatin1Char('N')));
  // Control characters and DEL take one cell (charWidth_). Every other ASCII character takes its
  // own advance, and at least 1 px.
  for (int c = 0; c < 128; ++c)
    ascii_[static_cast<std::size_t>(c)] =
        c < 0x20 || c == 0x7F
            ? charWidth_
            : std::max(1, fm.horizontalAdvance(QLatin1Char(static_cast<char>(c))));
  // Cached widths belong to the old font, so they are dropped. generation_ changes on every
  // SetFont, so a holder of measured results can tell they are stale.
  other_.clear();
  ++generation_;
}

int32_t QtWindowMetrics::Rows(const DocumentWindow& window) const {
  auto* view = static_cast<const QWidget*>(window.platformWindow);
  // Without a widget yet, a default of 40 rows is assumed.
  if (!view) return 40;
  const auto* dv = qobject_cast<const DocumentView*>(view);
  int32_t h = view->height();
  if (dv) {
    for (auto* bar : dv->findChildren<QScrollBar*>())
      if (bar->orientation() == Qt::Horizontal && bar->isVisible()) h -= bar->height();
  }
  // A visible horizontal bar takes its height off the text. For example, height 400 minus a
  // 16-pixel bar, with 16-pixel lines, gives 24 rows. At least one row is always reported.
  return std::max(1, h / lineHeight_);
}

int32_t QtWindowMetrics::CharWidth(const DocumentWindow&, char32_t c) const {
  if (c < 128) return ascii_[c];
  if (fixedPitch_) return CellsOf(c) * charWidth_;
  auto it = other_.find(c);
  if (it != other_.end()) return it->second;
  // For proportional fonts, each non-ASCII character is measured once, then served from other_
  // until the next SetFont.
  const int32_t w = std::max(1, QFontMetrics(font_).horizontalAdvance(QString::fromUcs4(&c, 1)));
  other_.emplace(c, w);
  return w;
}

int32_t QtWindowMetrics::HorizontalStep(const DocumentWindow&, int32_t tabWidth) const {
  // One tab step in pixels. For example, tab width 4 with an 8-pixel 'M' gives 32.
  return tabWidth * charWidth_;
}

DocumentView::DocumentView(const WindowList& windows, WindowId windowId, MessageQueue& queue,
                           const QtWindowMetrics& metrics, const QFont& font, QWidget* parent)
    : QWidget(parent),
      windows_(windows),
      windowId_(windowId),
      queue_(queue),
      metrics_(metrics),
      font_(metrics.font()) {
  (void)font;
  setObjectName("swmgr");
  setFocusPolicy(Qt::StrongFocus);
  // Every paint covers its whole area itself, so Qt can skip erasing the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);  // for the pointer's shape over the hit zones
  vbar_ = new QScrollBar(Qt::Vertical, this);
  hbar_ = new QScrollBar(Qt::Horizontal, this);
  vbar_->setObjectName("vscroll");
  hbar_->setObjectName("hscroll");
  vbar_->setFocusPolicy(Qt::NoFocus);
  hbar_->setFocusPolicy(Qt::NoFocus);
  if (DocumentWindow* w = Window()) {
    // Lets QtWindowMetrics::Rows find this widget through the window.
    w->platformWindow = this;
    w->horizontalBar = CurrentDisplayOptions().Has(display::kHorizontalScroll);
  }
  hbar_->setVisible(Window() && Window()->horizontalBar);
  connect(vbar_, &QScrollBar::valueChanged, this, [this](int value) {
    // Bar movements go to the core as scroll requests: vertical by line number, horizontal by
    // pixel offset. Changes made by SyncScrollBars are skipped through settingBars_.
    if (!settingBars_) PostScroll(ScrollAction::ToLine, value);
  });
  connect(hbar_, &QScrollBar::valueChanged, this, [this](int value) {
    if (!settingBars_) PostScroll(ScrollAction::ToOffset, value);
  });
  dragTimer_.setInterval(kDragRepeatMs);
  connect(&dragTimer_, &QTimer::timeout, this, &DocumentView::RepeatOutsideText);
  caretTimer_.setInterval(kCaretBlinkMs);
  connect(&caretTimer_, &QTimer::timeout, this, &DocumentView::BlinkCaret);
}

DocumentWindow* DocumentView::Window() const {
  // Returns null once the window is gone, which every caller checks.
  return windows_.Find(windowId_);
}

void DocumentView::SetHorizontalBar(bool on) {
  if (DocumentWindow* w = Window()) w->horizontalBar = on;
  hbar_->setVisible(on);
  LayOutBars();
}

void DocumentView::LayOutBars() {
  const int vw = vbar_->sizeHint().width();
  const int hh = hbar_->isVisibleTo(this) ? hbar_->sizeHint().height() : 0;
  // The horizontal bar takes the bottom edge, leaving the corner free; the vertical bar the
  // right edge down to it.
  vbar_->setGeometry(width() - vw, 0, vw, height() - hh);
  if (hh) hbar_->setGeometry(0, height() - hh, width() - vw, hh);
  if (DocumentWindow* w = Window()) {
    // The text area ends at the vertical bar. The row cache is refitted to the new size, and the
    // flags ask the core to update the rows and redraw everything.
    w->textRight = width() - vw + 1;
    FitRowCache(*w);
    w->flags |= kWinUpdateRows | kWinRedrawAll;
  }
  SyncScrollBars();
  update();
}

void DocumentView::SyncScrollBars() {
  DocumentWindow* w = Window();
  if (!w || !w->buffer) return;
  // Keeps the setters below from posting scrolls back through the valueChanged handlers.
  settingBars_ = true;
  const int32_t lines = LineCount(*w->buffer);
  const int32_t rows = w->Rows();
  vbar_->setRange(0, std::max(0, lines - 1));
  // A page step one row short of a full window keeps one line of overlap when paging.
  vbar_->setPageStep(std::max(1, rows - 1));
  vbar_->setSingleStep(1);
  vbar_->setValue(w->topLine);
  // The bar stays enabled while scrolled down, even if everything would fit, so the view can still
  // be scrolled back.
  vbar_->setEnabled(lines > rows || w->topLine > 0);
  if (hbar_->isVisibleTo(this)) {
    const int32_t visible = std::max(1, w->textRight - w->textLeft);
    const int32_t content = std::max(w->widestRow + w->horizontalOffset - w->textLeft, visible);
    // Lets the widest text scroll until its end sits mid-window, and never below the current
    // offset. For example, visible 600 and content 1000 give a maximum of 700.
    hbar_->setRange(0, std::max(w->horizontalOffset, content - visible / 2));
    hbar_->setPageStep(visible);
    hbar_->setSingleStep(metrics_.charWidth());
    hbar_->setValue(w->horizontalOffset);
  }
  settingBars_ = false;
}

void DocumentView::Refresh() {
  DocumentWindow* w = Window();
  if (!w || !w->buffer) return;
  if (w->horizontalBar != hbar_->isVisibleTo(this)) SetHorizontalBar(w->horizontalBar);
  // Colours, options or the font changed: every row.
  const uint64_t look = DisplayFingerprint(*w);
  if (look != look_) {
    look_ = look;
    w->flags |= kWinRedrawAll;
    update();
  }
  const WindowDamage d = UpdateWindowRows(*w);
  const int32_t lh = metrics_.lineHeight();
  const int32_t rows = static_cast<int32_t>(w->rowCache.size());
  const int32_t right = w->textRight;
  if (d.all) {
    update(0, 0, right, height());
  } else {
    for (const RowScroll& s : d.scrolls) {
      const QRect area(0, s.fromRow * lh, right, (rows - s.fromRow) * lh);
      // Moves the pixels of the rows from fromRow down, by `by` rows, instead of repainting them.
      // Qt invalidates the strip left uncovered. For example, fromRow 3 of 30 rows at 16 px moves
      // the strip from y 48, 432 px tall.
      scroll(0, s.by * lh, area);
    }
    // Each range covers rows first to end - 1, half-open.
    for (auto [first, end] : d.rows) update(0, first * lh, right, (end - first) * lh);
    if (d.margin) update(0, 0, w->textLeft, rows * lh);
  }
  // The caret moved: the old place is cleaned, the new one shown at once (not mid-blink).
  const CaretPlace c =
      CaretOf(*w, windows_.displayQuery().overstrike && windows_.displayQuery().overstrike());
  const QRect caret =
      c.visible ? QRect(c.x - (c.betweenLines ? metrics_.charWidth() : 0), c.y,
                        c.width + (c.betweenLines ? 2 * metrics_.charWidth() : 0), c.height)
                : QRect();
  if (caret != caretRect_) {
    if (!caretRect_.isNull()) update(caretRect_);
    if (!caret.isNull()) update(caret);
    // After a move the caret is shown at once and its blink cycle restarts, instead of possibly
    // staying hidden for half a blink.
    caretOn_ = true;
    if (hasFocus()) caretTimer_.start();
  }
  SyncScrollBars();
}

void DocumentView::PaintAllNow() {
  if (DocumentWindow* w = Window()) w->flags |= kWinRedrawAll;
  // repaint draws synchronously, whereas update only queues a paint.
  repaint(0, 0, width(), height());
}

void DocumentView::BlinkCaret() {
  caretOn_ = !caretOn_;
  // Only the caret box is invalidated, so a blink repaints just the rows under it.
  if (!caretRect_.isNull()) update(caretRect_);
}

// The margin of one row: revision marks, then the source-link and bookmark icons.
void DocumentView::DrawMargin(QPainter& p, const DocumentWindow& w, const RowPaint& row) {
  const int32_t lh = metrics_.lineHeight();
  const int32_t marginLeft = w.textLeft - w.marginWidth;
  const int32_t y = row.y;
  p.fillRect(marginLeft, y, w.marginWidth, lh, FromBgr(CurrentDisplayOptions().background));
  // A row with no line, such as one below the end of the text, gets a blank margin.
  if (row.line < 0) return;
  if (row.marks.changed) {
    // The revision mark leaves the margin's last 4 px clear.
    p.fillRect(marginLeft, y, std::max(0, w.marginWidth - 4), lh, QColor(kRevisionMarkColour));
    if (row.marks.deletedAbove) {
      p.setFont(QGuiApplication::font());
      p.setPen(Qt::black);
      p.drawText(marginLeft + kFileLinkIconWidth + 5, y + metrics_.ascent(), QStringLiteral("^"));
      // The "^" is drawn in the application font, then the editor font is restored for the text
      // drawn later.
      p.setFont(font_);
    }
  }
  const int32_t mid = y + lh / 2;
  if (row.marks.sourceLink) {
    const int32_t x = marginLeft + 2;
    p.fillRect(x, mid - 1, kFileLinkIconWidth - 6, 3, QColor(0, 90, 200));
    const QPoint head[] = {QPoint(x + kFileLinkIconWidth - 6, mid - 4),
                           QPoint(x + kFileLinkIconWidth - 2, mid + 1),
                           QPoint(x + kFileLinkIconWidth - 6, mid + 5)};
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 90, 200));
    p.drawPolygon(head, 3);
  }
  if (row.marks.bookmark) {
    const int32_t x = marginLeft + kFileLinkIconWidth + 2;
    p.fillRect(x, y + 2, 2, lh - 4, QColor(90, 60, 20));
    const QPoint flag[] = {QPoint(x + 2, y + 2), QPoint(x + kBookMarkIconWidth - 3, y + lh / 4 + 1),
                           QPoint(x + 2, y + lh / 2 + 1)};
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 30, 30));
    p.drawPolygon(flag, 3);
  }
  // Clears the fill, so later drawing on this painter is not filled with an icon colour.
  p.setBrush(Qt::NoBrush);
}

// One row: its background up to `clearRight`, the highlight, the text in its colours and the
// margin. Consecutive ASCII characters of one colour go out as one string at the font's own
// advances, which are the widths the layout used; every other character stands alone at its
// laid-out x, so a glyph from a fallback font can never push the text after it.
void DocumentView::PaintRow(QPainter& p, DocumentWindow& w, int32_t row, int32_t clearRight) {
  RowPaint rp;
  PrepareRow(w, row, rp);
  const int32_t lh = metrics_.lineHeight();
  const QColor background = FromBgr(CurrentDisplayOptions().background);
  // The background and the clip stop at clearRight, so nothing spills into the margin, the scroll
  // bar or the neighbouring rows.
  p.fillRect(w.textLeft, rp.y, std::max(0, clearRight - w.textLeft), lh, background);
  p.setClipRect(w.textLeft, rp.y, std::max(0, clearRight - w.textLeft), lh);
  if (rp.selRight > rp.selLeft)
    p.fillRect(rp.selLeft, rp.y, rp.selRight - rp.selLeft, lh, QColor(kSelectionColour));
  if (rp.layout) {
    const LineLayout& l = *rp.layout;
    const SyntaxStyleTable& styles = CurrentSyntaxStyles();
    const int32_t baseline = rp.y + metrics_.ascent();
    // The visible span in the layout's own x coordinates. For example, with textX 100 px left of
    // textLeft, cells from x 100 onward can show.
    const int32_t visibleLeft = w.textLeft - rp.textX;
    const int32_t visibleRight = clearRight - rp.textX;
    // Characters of one colour go out as one glyph run with every glyph at its laid-out x;
    // a character the font lacks is drawn alone (from a fallback font) at its x.
    static std::vector<QChar> chars;
    // Static buffers reused on every call to avoid reallocating. This ties PaintRow to one thread.
    static std::vector<QPointF> positions;
    static std::vector<quint32> glyphs;
    static std::vector<quint32> runGlyphs;
    static std::vector<QPointF> runPositions;
    ColourStyle runStyle = ColourStyle::DefaultText;
    const QRawFont& raw = metrics_.rawFont();
    auto flush = [&] {
      if (chars.empty()) return;
      p.setPen(FromBgr(styles[static_cast<std::size_t>(runStyle)].colour));
      glyphs.resize(chars.size());
      int count = static_cast<int>(glyphs.size());
      const bool mapped = raw.isValid() &&
                          raw.glyphIndexesForChars(chars.data(), static_cast<int>(chars.size()),
                                                   glyphs.data(), &count) &&
                          count == static_cast<int>(chars.size());
      runGlyphs.clear();
      runPositions.clear();
      for (std::size_t k = 0; k < chars.size(); ++k) {
        // Glyph 0 means the raw font lacks the character. drawText then lets Qt pick a fallback
        // font, at the character's own x.
        if (mapped && glyphs[k] != 0) {
          runGlyphs.push_back(glyphs[k]);
          runPositions.push_back(positions[k]);
        } else {
          p.drawText(positions[k], QString(chars[k]));
        }
      }
      if (!runGlyphs.empty()) {
        QGlyphRun run;
        run.setRawFont(raw);
        run.setGlyphIndexes(QList<quint32>(runGlyphs.begin(), runGlyphs.end()));
        run.setPositions(QList<QPointF>(runPositions.begin(), runPositions.end()));
        // The positions are already absolute, so the run is drawn at the origin.
        p.drawGlyphRun(QPointF(0, 0), run);
      }
      chars.clear();
      positions.clear();
    };
    for (const LayoutCell& c : l.cells) {
      // Skips cells wholly left of the view. The first cell past the right edge ends the row,
      // since cells run left to right.
      if (c.x + c.width < visibleLeft) continue;
      if (c.x > visibleRight) break;
      if (c.glyph == 0) continue;
      // A colour change ends the pending run, because one run is drawn in one pen.
      if (c.style != runStyle) flush();
      runStyle = c.style;
      const QPointF at(rp.textX + c.x, baseline);
      // A character above 0xFFFF does not fit in one QChar, so it is drawn on its own after the
      // pending run is flushed.
      if (c.glyph > 0xFFFF) {
        flush();
        p.setPen(FromBgr(styles[static_cast<std::size_t>(runStyle)].colour));
        p.drawText(at, QString::fromUcs4(&c.glyph, 1));
        continue;
      }
      chars.push_back(QChar(static_cast<char16_t>(c.glyph)));
      positions.push_back(at);
    }
    flush();
  }
  if (w.dropLine == rp.line && rp.layout) {
    // A 2-pixel bar at the drop position shows where dragged text would land.
    const int32_t x = w.IndexToX(rp.line, w.dropIndex);
    p.fillRect(x - 1, rp.y, 2, lh, QColor(kDropMarkColour));
  }
  // The margin lies outside the row's clip, so clipping is turned off before drawing it.
  p.setClipping(false);
  DrawMargin(p, w, rp);
}

void DocumentView::DrawCaret(QPainter& p, DocumentWindow& w) {
  const bool overstrike =
      windows_.displayQuery().overstrike && windows_.displayQuery().overstrike();
  const CaretPlace c = CaretOf(w, overstrike);
  if (!c.visible) {
    // caretRect_ is recorded even when the caret is not drawn, so Refresh, BlinkCaret and the
    // focus handlers can invalidate it later.
    caretRect_ = QRect();
    return;
  }
  const int32_t cw = metrics_.charWidth();
  if (c.betweenLines) {
    // A caret between lines points at the boundary above its line: typing opens a line there.
    caretRect_ = QRect(c.x - cw, c.y, 2 * cw + 2, c.height / 2);
  } else {
    caretRect_ = QRect(c.x, c.y, overstrike ? c.width : 2, c.height);
  }
  // Drawing needs the focus, the on phase of the blink, and x inside the text area.
  if (!hasFocus() || !caretOn_ || c.x < w.textLeft || c.x >= w.textRight) return;
  const QColor ink = FromBgr(CurrentSyntaxStyles()[0].colour);
  if (c.betweenLines) {
    p.fillRect(c.x - cw, c.y, 2 * cw, 2, ink);
    p.fillRect(c.x - 1, c.y, 2, c.height / 2, ink);
  } else if (overstrike) {
    // The difference mode inverts the pixels under the block, so the overwritten character stays
    // readable.
    p.setCompositionMode(QPainter::CompositionMode_Difference);
    p.fillRect(caretRect_, Qt::white);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  } else {
    p.fillRect(caretRect_, ink);
  }
}

void DocumentView::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  DocumentWindow* w = Window();
  const QColor background = FromBgr(CurrentDisplayOptions().background);
  if (!w || !w->buffer) {
    p.fillRect(rect(), background);
    return;
  }
  p.setFont(font_);
  FitRowCache(*w);
  const int32_t lh = metrics_.lineHeight();
  const int32_t rows = static_cast<int32_t>(w->rowCache.size());
  const QRect area = e->rect();
  const int32_t r0 = std::max(0, area.top() / lh);
  // Paints only the rows the dirty rectangle touches. For example, with 16-pixel lines, a
  // rectangle from y 40 to y 100 paints rows 2 to 6.
  const int32_t r1 = std::min(rows, area.bottom() / lh + 1);
  const int32_t clearRight = w->textRight;
  // The strip left of the margin, if the margin does not reach the edge.
  if (w->textLeft - w->marginWidth > 0)
    p.fillRect(0, area.top(), w->textLeft - w->marginWidth, area.height(), background);
  for (int32_t r = r0; r < r1; ++r) PaintRow(p, *w, r, clearRight);
  // Below the last whole row, and the corner between the scroll bars.
  if (rows * lh < height())
    p.fillRect(0, rows * lh, w->textRight, height() - rows * lh, background);
  if (hbar_->isVisibleTo(this))
    p.fillRect(vbar_->x(), hbar_->y(), vbar_->width(), hbar_->height(), palette().window());
  // Tells the core whether this paint covered every row.
  FinishPaint(*w, r0 == 0 && r1 >= rows);
  // The caret is drawn last, on top of the text.
  DrawCaret(p, *w);
}

void DocumentView::keyPressEvent(QKeyEvent* e) {
  TranslatedKey key = TranslateKeyEvent(*e);
  if (key.Empty()) {
    // Keys the translation cannot represent get Qt's default handling.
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
  // On focus the caret turns on and starts blinking. On focus out it is repainted hidden, because
  // DrawCaret checks hasFocus.
  caretOn_ = true;
  caretTimer_.start();
  if (!caretRect_.isNull()) update(caretRect_);
  QWidget::focusInEvent(e);
}

void DocumentView::focusOutEvent(QFocusEvent* e) {
  caretTimer_.stop();
  if (!caretRect_.isNull()) update(caretRect_);
  QWidget::focusOutEvent(e);
}

void DocumentView::resizeEvent(QResizeEvent* e) {
  LayOutBars();
  QWidget::resizeEvent(e);
}

// The wheel scrolls by the desktop's lines per notch; a touchpad's pixels add up to lines (and
// sideways to pixels); Shift turns the wheel sideways.
void DocumentView::wheelEvent(QWheelEvent* e) {
  const DocumentWindow* w = Window();
  if (!w) return;
  QPoint pixels = e->pixelDelta();
  QPoint angle = e->angleDelta();
  if (e->modifiers() & Qt::ShiftModifier) {
    // With Shift held, the vertical turn becomes horizontal scrolling.
    pixels = pixels.transposed();
    angle = angle.transposed();
  }
  const int32_t lh = metrics_.lineHeight();
  int32_t lines = 0, sideways = 0;
  if (!pixels.isNull()) {
    wheelRest_ += pixels;
    // Touchpad pixels become whole lines, and the remainder is kept for the next event. For
    // example, with 16-pixel lines, -40 px gives 2 lines and keeps -8. Sideways pixels are sent
    // all at once.
    lines = -wheelRest_.y() / lh;
    wheelRest_.setY(wheelRest_.y() + lines * lh);
    sideways = -wheelRest_.x();
    wheelRest_.setX(0);
  } else {
    wheelRest_ += angle;
    // Each 120 angle units is one notch, and partial notches from fine-grained wheels carry over.
    // For example, -240 gives 2 notches, which is 6 lines at 3 lines a notch. The negation makes
    // turning the wheel away scroll toward the top.
    const int32_t notches = wheelRest_.y() / 120;
    wheelRest_.setY(wheelRest_.y() - notches * 120);
    lines = -notches * QApplication::wheelScrollLines();
    const int32_t across = wheelRest_.x() / 120;
    wheelRest_.setX(wheelRest_.x() - across * 120);
    // Each sideways notch moves one tab step in pixels.
    sideways = -across * w->Metrics().HorizontalStep(*w, w->Options().tabWidth);
  }
  if (lines != 0) PostScroll(ScrollAction::Lines, lines);
  if (sideways != 0) PostScroll(ScrollAction::Pixels, sideways);
  e->accept();
}

void DocumentView::PostScroll(ScrollAction action, int32_t amount) {
  CoreMessage m;
  m.kind = MessageKind::Scroll;
  m.window = windowId_;
  // The action travels in argument and the amount in x.
  m.argument = static_cast<uint32_t>(action);
  m.x = amount;
  queue_.Post(std::move(m));
}

}  // namespace codalith

namespace codalith {

void DocumentView::PostButton(QMouseEvent* e, bool doubleClick) {
  const uint32_t code = TranslateMouseEvent(*e, doubleClick);
  // Buttons the translation does not map are ignored.
  if (code == 0) return;
  CoreMessage m;
  m.kind = MessageKind::MouseButton;
  m.keyCode = code;
  m.window = windowId_;
  m.x = e->position().toPoint().x();
  m.y = e->position().toPoint().y();
  queue_.Post(std::move(m));
  dragPoint_ = e->position().toPoint();
  // A held left button arms the drag timer, which keeps scrolling while the pointer stays outside
  // the text.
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
  // The timer stops only once the left button is up. A move with the remaining buttons then tells
  // the core about the release.
  if (!(e->buttons() & Qt::LeftButton)) dragTimer_.stop();
  PostMove(e->position().toPoint(), e->buttons());
  e->accept();
}

void DocumentView::RepeatOutsideText() {
  const DocumentWindow* w = Window();
  // A left-button release missed by this widget also stops the timer here.
  if (!w || !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
    dragTimer_.stop();
    return;
  }
  // Inside the text the core follows real moves; outside it the held pointer keeps scrolling.
  const int32_t rows = w->Rows() * metrics_.lineHeight();
  if (dragPoint_.y() >= 0 && dragPoint_.y() < rows && dragPoint_.x() > w->textLeft &&
      dragPoint_.x() < w->textRight)
    return;
  // Re-sends the last pointer place with the left button held, so the core keeps extending the
  // selection and scrolling while the pointer stays still.
  PostMove(dragPoint_, Qt::LeftButton);
}

}  // namespace codalith
