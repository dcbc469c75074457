/*
 * Draws the status bar as two sunken boxes, the message on the left and the progress on the right,
 * from texts copied out of the core's status bar record. Sync compares the record's texts with the
 * copies it holds and asks for a repaint only when either differs. paintEvent lays the boxes out
 * through Boxes and draws those held copies, but reads the progress colour from the record at
 * paint time.
 */
#include "ui/status_bar_widget.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionFrame>

#include "base/status_bar.h"

namespace codalith {
namespace {

int Margin(const QWidget* w) {
  // An eighth of the horizontal logical DPI, at least 2 pixels: 96 DPI gives 12.
  return std::max(2, w->logicalDpiX() / 8);
}

}  // namespace

StatusBarWidget::StatusBarWidget(QWidget* parent) : QStatusBar(parent) {
  setObjectName("statusbar");
  setSizeGripEnabled(false);
}

QSize StatusBarWidget::sizeHint() const {
  const int h = fontMetrics().height();
  // A 16-pixel font gives a bar 16 * 3 / 2 + 2 = 26 pixels tall.
  return QSize(QStatusBar::sizeHint().width(), h * 3 / 2 + 2);
}

std::pair<QRect, QRect> StatusBarWidget::Boxes() const {
  const int fh = fontMetrics().height();
  const int m = Margin(this);
  const QRect inner = rect().adjusted(m, fh / 4, -m, -fh / 4);
  const int w = inner.width();
  // Example: inner width 600 and average character width 8 give 80 * 8 = 640 >= 600, so the
  // progress box takes 200 pixels.
  const int progressWidth = 80 * fontMetrics().averageCharWidth() >= w ? w / 3 : w / 2;
  const QRect progress(inner.right() - progressWidth + 1, inner.top(), progressWidth,
                       inner.height());
  const QRect message(inner.left(), inner.top(), std::max(0, w - progressWidth - m / 2),
                      inner.height());
  return {message, progress};
}

void StatusBarWidget::Sync() {
  const StatusBarState& s = StatusBar();
  const QString message = QString::fromStdString(s.message);
  const QString progress = QString::fromStdString(s.progress);
  if (message == message_ && progress == progress_) return;
  message_ = message;
  progress_ = progress;
  update();
}

void StatusBarWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().button());
  p.setPen(Qt::black);
  p.drawLine(0, 0, width(), 0);
  const auto [messageBox, progressBox] = Boxes();
  const int m = Margin(this);
  auto box = [&](const QRect& r, const QString& text, const QColor& ink) {
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.rect = r;
    frame.lineWidth = 1;
    frame.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_Frame, &frame, &p, this);
    p.save();
    p.setClipRect(r.adjusted(1, 1, -1, -1));
    p.setPen(ink);
    p.drawText(r.adjusted(m, 0, -1, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
    p.restore();
  };
  const uint32_t pc = StatusBar().progressColour;
  const QColor progressInk = pc == 0 ? palette().buttonText().color()
                                     : QColor(pc & 0xFF, (pc >> 8) & 0xFF, (pc >> 16) & 0xFF);
  box(messageBox, message_, palette().buttonText().color());
  box(progressBox, progress_, progressInk);
}

}  // namespace codalith
