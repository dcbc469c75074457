#pragma once
// The window of a dialog made from a template: one widget per control record, placed from the
// record's rows and columns with the dialog font's metrics. The widgets only show the running
// Dialog (base/dialog.h) and report what the user does to it; the dialog decides everything.

#include <QDialog>
#include <QTimer>
#include <vector>

#include "base/dialog.h"

class QWidget;

namespace codalith {

class DialogForm final : public QDialog, public DialogView {
  Q_OBJECT

 public:
  DialogForm(QWidget* owner, Dialog& dialog);
  ~DialogForm() override;

  // Runs the dialog modally until it ends.
  void RunModal();

  // DialogView.
  void ControlChanged(int index) override;
  void ItemsChanged(int index) override;
  void TitleChanged() override;
  void FocusControl(int index) override;
  void SelectText(int index) override;

  Dialog& dialog() { return dialog_; }
  // The widget of control `index` (none for radio groups and skipped records).
  QWidget* controlWidget(int index) const { return widgets_[static_cast<size_t>(index)]; }

  // Escape and the close box.
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Keys that reach the dialog itself (no control has the focus) go to the dialog first.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Build();
  QWidget* MakeWidget(int index);
  void Place(int index, QWidget* widget);
  // Closes the window once the dialog has ended.
  void AfterUserAction();

  Dialog& dialog_;
  std::vector<QWidget*> widgets_;
  QTimer idle_;
  int unitX_ = 1;  // pixels per dialog unit, in hundredths
  int unitY_ = 1;
  bool updating_ = false;
};

}  // namespace codalith
