#pragma once
// The progress box: a small modeless box with a title, one line of text, a bar and a Cancel
// button. Cancel does not close it; it only marks the box cancelled, and the long operation
// that polls it (ProgressTick) sees that and ends the box itself. Closing it with the window
// manager or Escape counts as Cancel too.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace codalith {

class ProgressBox final : public QDialog {
  Q_OBJECT

 public:
  ProgressBox(QWidget* owner, const QString& title);

  // percent 0..100 moves the bar (and shows it); -1 leaves the bar as it is.
  void Update(const QString& text, int percent);
  bool cancelled() const { return cancelled_; }
  QPushButton* cancelButton() const { return cancel_; }

 public slots:
  void reject() override;  // Cancel, Escape, the close button: mark, never close

 private:
  QLabel* text_;
  QProgressBar* bar_;
  QPushButton* cancel_;
  bool cancelled_ = false;
};

}  // namespace codalith
