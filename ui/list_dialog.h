#pragma once
// A modal list of text rows with a row of buttons under it: the chooser behind "Multiple
// Definitions", the symbol browsers and Symbol Info. The first button is the default one;
// Enter and a double click on a row press it. Closing the box (Escape, the window manager)
// answers button -1.

#include <QDialog>
#include <string>
#include <vector>

class QListWidget;

namespace codalith {

class ListDialog final : public QDialog {
  Q_OBJECT

 public:
  ListDialog(QWidget* owner, const QString& title, const std::vector<std::string>& rows,
             const std::vector<std::string>& buttons, int initialRow);

  int pressedButton() const { return pressed_; }
  int selectedRow() const;
  QListWidget* list() const { return list_; }

 private:
  void Press(int button);

  QListWidget* list_;
  int pressed_ = -1;
};

}  // namespace codalith
