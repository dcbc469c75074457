#pragma once
// The "Search" and "Replace" forms. They hold no rules of their own: every click, keystroke
// and edit goes to the dialog model (search/search_dialog.h), and the widgets are set again
// from the model's state afterwards, so that the check boxes clear each other and the buttons
// enable exactly as the model says.
//
// Inside the form, a key bound to Search Forward or Search Backward presses the first button
// (with the direction set); Up and Down in a text field recall the edit history, and a field
// that loses the focus enters its text there. Escape and the window's close button cancel.

#include <QDialog>
#include <map>
#include <optional>

#include "search/search_dialog.h"

class QCheckBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace codalith {

class SearchDialogForm final : public QDialog {
  Q_OBJECT

 public:
  SearchDialogForm(QWidget* owner, SearchDialogModel& model);

  // The answer once the form closed: nullopt when it was dismissed without a button.
  const std::optional<SearchDialogResult>& result() const { return result_; }

  // The widgets, for tests (nullptr for what this dialog does not show).
  QLineEdit* field(SearchDialogField field) const;
  QCheckBox* box(SearchDialogBox box) const;
  QPushButton* button(SearchDialogButton button) const;
  QRadioButton* direction(bool backward) const { return backward ? backward_ : forward_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* AddField(SearchDialogField which, QGridLayout* grid, int row);
  // Sets every widget from the model without letting them report back.
  void Sync();
  void Close(const std::optional<SearchDialogResult>& result);

  SearchDialogModel& model_;
  std::map<SearchDialogField, QLineEdit*> fields_;
  std::map<SearchDialogBox, QCheckBox*> boxes_;
  std::map<SearchDialogButton, QPushButton*> buttons_;
  QRadioButton* forward_ = nullptr;
  QRadioButton* backward_ = nullptr;
  std::optional<SearchDialogResult> result_;
};

// Runs the form modally over `owner` on `model`; true when it closed with a button (the
// answer is the model's).
bool RunSearchDialogForm(QWidget* owner, SearchDialogModel& model);

}  // namespace codalith
