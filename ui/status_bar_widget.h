#pragma once
// The frame's status bar: the message box on the left (the caret's position or the last
// message) and the progress box on the right, drawn from the core's status bar record
// (base/status_bar.h). The bar is 1.5 system-font heights tall; the boxes lie a quarter of the
// font height inside it at the top and bottom and an eighth of an inch inside at both ends;
// the progress box takes a third of the inner width on a narrow bar (less than 80 average
// characters), otherwise half.

#include <QStatusBar>
#include <QString>

namespace codalith {

class StatusBarWidget final : public QStatusBar {
  Q_OBJECT

 public:
  explicit StatusBarWidget(QWidget* parent = nullptr);
  // Redraws when the record's texts differ from what is shown.
  void Sync();
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }
  // The boxes for a bar of this width: message, progress.
  std::pair<QRect, QRect> Boxes() const;
  const QString& shownMessage() const { return message_; }
  const QString& shownProgress() const { return progress_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QString message_;
  QString progress_;
};

}  // namespace codalith
