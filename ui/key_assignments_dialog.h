#pragma once
// The "Keyboard Assignments" form: the command list, the keys of the selected command and
// the buttons Add, Delete, Run, Menu.., List, Reset.., OK and Cancel. It holds no logic of its
// own: every button calls the dialog record of app/key_assignments.h, and the lists are read
// back from it after each change.
//
// "Add" opens the capture box: it takes every key press (Tab and Esc included) and every
// click inside it, turns them into key codes and offers them until one is assigned, Esc is
// pressed or the box is closed.

#include <QDialog>
#include <cstddef>
#include <cstdint>

#include "app/key_assignments.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace codalith {

class KeyCaptureBox final : public QDialog {
  Q_OBJECT

 public:
  KeyCaptureBox(QWidget* owner, KeyAssignments& dialog, size_t command);

  // Offers one key code; closes the box when the capture ends.
  void Offer(uint32_t keyCode);

 protected:
  bool event(QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  void Click(QMouseEvent* e, bool doubleClick);

  KeyAssignments& dialog_;
  size_t command_;
};

class KeyAssignmentsDialog final : public QDialog {
  Q_OBJECT

 public:
  // Starts with the command at list index `selected` selected, when there is one.
  KeyAssignmentsDialog(QWidget* owner, KeyAssignments& dialog, size_t selected);

  // The list index of the selected command (the list's size when none).
  size_t Selected() const;
  KeyDialogEnd End() const { return end_; }

  QListWidget* commandList() const { return commands_; }
  QListWidget* keyList() const { return keys_; }
  QPushButton* button(const QString& text) const;

  // "Delete" on the selected key; public so that tests drive the form without clicks.
  void DeleteSelectedKey();
  // Reads the selected command's keys again.
  void Refresh();

 private:
  void Capture();
  void AskReset();
  void Leave(KeyDialogEnd end);

  KeyAssignments& dialog_;
  QListWidget* commands_;
  QListWidget* keys_;
  KeyDialogEnd end_ = KeyDialogEnd::Cancel;
};

// Runs the form modally over `owner`; the KeyAssignmentsView the Qt front end installs.
KeyDialogEnd RunKeyAssignmentsDialog(QWidget* owner, KeyAssignments& dialog, size_t& selected);

}  // namespace codalith
