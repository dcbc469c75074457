#pragma once
// A running dialog: the copy of its template, the values of its controls, its data block and
// its callback. Everything a dialog does happens here, without a window: the front end shows
// the controls (through a DialogView) and reports what the user does with them (Notify and the
// User... calls); the batch front end and the tests do the same from a script.
//
// The data block is one word per value-holding control, in template order: a text edit field
// takes a string (copied in at most aux - 1 characters), a numeric edit field, a check box, a
// radio group, a list and a drop-down list take a number, a custom control two numbers, framed
// text one word that is shown and never read back. Values go into the block only when a control
// with control_flag::kStores closes the dialog.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/dialog_template.h"

namespace codalith {

class Frontend;

using DialogWord = std::variant<std::string*, int32_t*>;
using DialogData = std::vector<DialogWord>;

// The widgets of a running dialog, kept up to date by the dialog.
class DialogView {
 public:
  virtual ~DialogView() = default;
  // The control's text, value, enabled or shown state, id or default style changed.
  virtual void ControlChanged(int index) = 0;
  // The items of a list or drop-down list changed (their number, texts or shown range).
  virtual void ItemsChanged(int index) = 0;
  virtual void TitleChanged() = 0;
  virtual void FocusControl(int index) = 0;
  // Selects the whole text of an edit field.
  virtual void SelectText(int index) = 0;
};

// What the user did with a control.
enum class ControlNotice { Clicked, DoubleClicked, TextChanged, SelectionChanged };

class Dialog {
 public:
  Dialog(const DialogTemplate& dialogTemplate, DialogData data);
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  // --- the life of the dialog, as the front end drives it ---------------------------------
  // Copies the data block into the controls, fills the drop-down lists, tells the callback the
  // dialog opened and chooses the initial focus.
  void Open();
  // The user used control `index` (Enter stands for the default button: PressDefault).
  void Notify(int index, ControlNotice notice);
  // The user typed into edit field `index`: its text becomes `text`, then Notify(TextChanged).
  void UserSetText(int index, std::string text);
  // The user chose `item` in a list or drop-down list, or a radio button (item ignored).
  void UserSelect(int index, int32_t item);
  // A key the focused control does not take (a key code as the key table holds it): the
  // callback may act on it, pressing a control with PressControl or ending the dialog with
  // CancelDialog. True when it was handled.
  bool KeyPressed(uint32_t keyCode);
  // Enter: presses the default button; nothing without one.
  void PressDefault();
  // Escape or the close box: the dialog ends with kCancelId unless the callback refuses.
  void Escape();
  // An edit field lost the focus: its text enters the edit history.
  void EditFieldLeft(int index);
  // The modal loop has been quiet: the callback brings enabling and texts up to date.
  void Idle();
  bool ended() const { return ended_; }
  // The id of the control that closed the dialog; kCancelId when it was cancelled. 0 while open.
  int32_t result() const { return result_; }
  void SetView(DialogView* view) { view_ = view; }
  // How many control activations the dialog has handled.
  int activations() const { return activations_; }
  bool modal() const { return modal_; }
  void SetModal(bool modal) { modal_ = modal; }
  // Sends an event to the callback (0 when the dialog has none).
  int32_t Send(DialogEvent event, DialogEventArgs& args);
  int32_t Send(DialogEvent event, int32_t id = 0);

  // --- what the front end shows ------------------------------------------------------------
  const DialogTemplate& dialogTemplate() const { return template_; }
  const std::string& title() const { return title_; }
  int controlCount() const { return static_cast<int>(controls_.size()); }
  const ControlRecord& control(int index) const { return controls_[index].record; }
  // The control's text: its label, or an edit field's contents.
  const std::string& controlText(int index) const { return controls_[index].text; }
  // The label with '&' before its mnemonic character.
  std::string DisplayText(int index) const;
  // The position of the mnemonic character in the label, or -1.
  int mnemonic(int index) const { return controls_[index].mnemonic; }
  bool shown(int index) const { return controls_[index].shown; }
  bool enabled(int index) const;
  // The index of the control with this id (the first one), or -1.
  int IndexOf(int32_t id) const;
  int defaultButton() const { return defaultButton_; }
  int initialFocus() const { return initialFocus_; }
  // A list's or drop-down list's items, asked of the callback; the range of items shown (all
  // unless a linked edit field filters them).
  int32_t ItemCount(int index);
  std::string ItemText(int index, int32_t item);
  int32_t shownFirst(int index) const { return controls_[index].shownFirst; }
  int32_t shownEnd(int index) const;
  // A list's column stops (average character widths; see base/list_columns.h); empty when its
  // rows are not cut into columns.
  const std::vector<int32_t>& listColumns(int index) const { return controls_[index].columns; }
  // The label naming a control for scripts: its own text, or for an edit field, list or
  // drop-down list without one the static or framed text directly before it; '&' and a
  // trailing ':' removed.
  std::string ControlName(int index) const;

  // --- operations of the callback and of the dialog's owner --------------------------------
  int32_t GetControlValue(int32_t id);
  void SetControlValue(int32_t id, int32_t value);
  std::string GetControlText(int32_t id) const;
  bool ControlHasText(int32_t id) const;
  void SetControlText(int32_t id, std::string_view text);
  void SetControlTextAndId(int32_t id, int32_t newId, std::string_view text);
  void SetControlId(int32_t id, int32_t newId);
  bool HasControl(int32_t id) const { return IndexOf(id) >= 0; }
  void SetControlRawValue(int32_t id, int32_t value);
  int32_t GetControlRawValue(int32_t id) const;
  int32_t GetCustomValue(int32_t id);
  void SetCustomValue(int32_t id, int32_t value);
  void EnableControl(int32_t id, bool on);
  void FocusControl(int32_t id);
  void SetDefaultButton(int32_t id);
  void SelectListItem(int32_t id, int32_t item);
  void SetListSorted(int32_t id, bool on);
  // The list's rows are tab-separated cells starting at these column stops.
  void SetListColumns(int32_t id, std::vector<int32_t> stops);
  // The list's items were replaced: nothing selected, every item shown.
  void RefreshList(int32_t id);
  void LinkEditToList(int32_t listId, int32_t editId);
  void SetProgramText(int32_t id, bool on);
  bool IsProgramText(int32_t id) const;
  void ShowControlsById(int32_t firstId, int32_t lastId, bool show);
  void ShowControlsByIndex(int firstIndex, int endIndex, bool show);
  void SetDialogTitle(std::string_view text);
  // Called from the closing question (or an activation): the dialog stays open.
  void RefuseClose() { refuse_ = true; }
  // Called from an activation or a key: the dialog then closes as cancelled.
  void CancelDialog() { cancel_ = true; }
  // Called from an activation: this control is activated next, as if clicked.
  void PressControl(int32_t id) { press_ = id; }
  // Stores every value into the data block; false (after the range message) when a number is
  // out of its field's range.
  bool StoreValues();
  // Ends the dialog as cancelled without asking its callback (the front end could not show it,
  // or the session is ending).
  void Abandon() { End(kCancelId); }

 private:
  struct Control {
    ControlRecord record;
    std::string text;
    int mnemonic = -1;
    bool shown = true;
    int32_t shownFirst = 0;
    int32_t shownEnd = -1;         // -1: to the last item
    int linkedList = -1;           // edit field: the list that follows its text
    std::vector<int32_t> columns;  // list: column stops of its rows
  };

  void Activate(int index, ControlNotice notice);
  bool CloseQuestion();
  void End(int32_t result);
  void Changed(int index);
  bool IsNumeric(int index) const;
  // A numeric field's number; out of its range: the range message and the smallest number.
  int32_t CheckedNumber(int index);
  int32_t ReportOutOfRange(int index);
  int64_t RawNumber(int index) const;
  bool NumberInRange(int index, int64_t number) const;
  void SetNumberText(int index, int32_t value);
  void ChooseRadio(int groupIndex, int32_t choice);
  void FollowEdit(int editIndex);
  void SetFlag(int32_t id, uint32_t flag, bool on);
  int FirstOf(ControlType type) const;

  DialogTemplate template_;
  std::vector<Control> controls_;
  DialogData data_;
  std::string title_;
  DialogView* view_ = nullptr;
  int defaultButton_ = -1;
  int initialFocus_ = -1;
  int nesting_ = 0;
  bool modal_ = true;
  bool ended_ = false;
  int32_t result_ = 0;
  bool refuse_ = false;
  bool cancel_ = false;
  int32_t press_ = 0;
  int activations_ = 0;
};

// The dialog most recently activated, or none.
Dialog* CurrentDialog();
void SetCurrentDialog(Dialog* dialog);

// Runs a modal dialog through the program's front end; the id of the control that closed it,
// kCancelId when it was cancelled or could not be shown.
int32_t RunDialog(const DialogTemplate& dialogTemplate, DialogData data);
// The same through a given front end.
int32_t RunDialog(Frontend& frontend, const DialogTemplate& dialogTemplate, DialogData data);

// A modeless dialog stays while its owner works: the owner pumps it now and then and reads its
// result so far (the id of the control last activated, kCancelId after Cancel, 0 before any).
std::unique_ptr<Dialog> OpenModelessDialog(const DialogTemplate& dialogTemplate, DialogData data);
// Lets the front end handle the dialog's input for up to `ms` milliseconds (0: only what is
// waiting); returns the result so far.
int32_t PumpModelessDialog(Dialog& dialog, int ms);
// Tells the callback the dialog is cancelled and closing, and takes its window away.
void CloseModelessDialog(Dialog& dialog);

}  // namespace codalith
