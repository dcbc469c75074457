#pragma once
// Dialog templates: every dialog of the program is a table — a header and an array of control
// records placed in text rows and columns — that the feature owning the dialog keeps with its
// code. A running dialog (base/dialog.h) works on its own copy; the front end turns the copy
// into widgets.
//
// Positions: a value below 100 is whole rows or columns, 100 and more is hundredths (325 is
// row 3¼). One column is an average character width, one row 11/8 of the character height.
// In dialog units (a quarter of a character across, an eighth of its height down) a control
// lies at x = 4·column + 4, y = 11·row + 10 and measures 4·width by 11·height.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace codalith {

class Dialog;

enum class ControlType : int32_t {
  Skip = 0,  // a record the toolkit passes over
  Edit = 1,
  StaticText = 2,
  PushButton = 3,
  CheckBox = 4,
  RadioGroup = 5,  // no window: the radio buttons after it belong to it
  RadioButton = 6,
  List = 7,
  GroupBox = 8,
  Custom = 9,
  Icon = 10,
  HorizontalRule = 11,
  VerticalRule = 12,
  PlainText = 13,
  FramedText = 14,
  DropDownList = 15,
  End = 16,
};

// Control flags.
namespace control_flag {
constexpr uint32_t kDefault = 0x1;             // push button pressed by Enter
constexpr uint32_t kCloses = 0x2;              // activating it ends the dialog with its id
constexpr uint32_t kStores = 0x4;              // store and check the values before closing
constexpr uint32_t kCentred = 0x8;             // static and framed text: centred
constexpr uint32_t kDoubleClickDefault = 0x8;  // list: a double click presses the default
constexpr uint32_t kSigned = 0x100;            // edit, framed text: a signed number
constexpr uint32_t kUnsigned = 0x200;          // edit, framed text: an unsigned number
constexpr uint32_t kProgramText = 0x400;       // edit: the text was put there by the program
constexpr uint32_t kSorted = 0x800;            // list, drop-down: items in sorted order
constexpr uint32_t kListOption = 0x1000;       // list: second creation option of the list control
constexpr uint32_t kDisabled = 0x8000;         // activations are ignored
// The usual buttons: OK (default, closes, stores), Cancel (closes), a closing button that
// stores the values.
constexpr uint32_t kOk = kDefault | kCloses | kStores;
constexpr uint32_t kCancel = kCloses;
constexpr uint32_t kCloseAndStore = kCloses | kStores;
}  // namespace control_flag

// Header flags.
namespace dialog_flag {
constexpr uint32_t kCaption = 0x1;        // a caption even without a title
constexpr uint32_t kRowColumn = 0x2;      // positions are (row, column, height, width)
constexpr uint32_t kKeepPosition = 0x4;   // no placement: the header's position is used
constexpr uint32_t kOverCurrent = 0x8;    // placed over the current dialog
constexpr uint32_t kDisableFrame = 0x10;  // modeless: frame disabled while pumping
constexpr uint32_t kColumnRow = 0x20;     // positions are (column, row, width, height)
constexpr uint32_t kTextured = 0x80;      // texture over the whole background
}  // namespace dialog_flag

// The ids of the usual buttons; a dialog closed from its close box answers kCancelId.
constexpr int32_t kOkId = 1;
constexpr int32_t kCancelId = 2;

struct ControlRecord {
  int32_t row = 0;
  int32_t column = 0;
  int32_t height = 0;
  int32_t width = 0;
  const char* text = nullptr;  // label (may hold '&' before a mnemonic), or none
  ControlType type = ControlType::End;
  uint32_t flags = 0;
  int32_t id = 0;     // how the callback and the operations name the control
  int32_t value = 0;  // the current value; numeric edit field: its smallest number
  // Text edit field: the size of its text buffer with the terminator; numeric edit field: the
  // largest number; radio group: the index of its last button; radio button: its group's index;
  // custom control: the second value word.
  int32_t aux = 0;
};

// What a dialog reports to its callback.
enum class DialogEvent : int32_t {
  Opened = 0,         // controls exist and hold the data block's values
  CloseQuestion = 1,  // the callback may call RefuseClose
  Activated = 2,      // a control was used (button, box, radio, selection, edit text, custom)
  DoubleClicked = 4,  // a radio button, or an item of a list that presses the default
  BecameCurrent = 5,
  ItemText = 11,   // text of list item `item` into `text`
  ItemCount = 12,  // the number of items: the callback's result
  ListRequest13 = 13,
  ListRequest17 = 17,
  PaintCustom = 22,
  SetCustom = 25,  // a custom control's value is being set to *value
  GetCustom = 26,  // a custom control's value is read into *value
  KeyPressed = 30,  // a key the focused control does not take, its key code in *value; the
                    // callback answers 1 when it handled the key
  Idle = 100,       // quiet for 20 ms, and before every closing question
};

struct DialogEventArgs {
  int32_t id = 0;
  int32_t item = 0;
  std::string* text = nullptr;
  int32_t* value = nullptr;
};

using DialogCallback = std::function<int32_t(Dialog&, DialogEvent, DialogEventArgs&)>;

struct DialogTemplate {
  int32_t row = 0;
  int32_t column = 0;
  int32_t height = 0;
  int32_t width = 0;
  const char* title = nullptr;
  DialogCallback callback;  // none: the dialog only edits its data block
  uint32_t flags = dialog_flag::kRowColumn;
  int32_t helpNumber = 0;
  std::vector<ControlRecord> controls;  // ends with a record of type End
};

// A control's rectangle in dialog units, after the position rules and the per-type
// adjustments (one-row edit fields 1¼ rows, push buttons 1½ times their height, group boxes
// five units shorter, rules without height or width).
struct DialogUnitRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const DialogUnitRect&) const = default;
};
DialogUnitRect ControlUnitRect(const ControlRecord& control);
// The client area of a dialog of `height` rows and `width` columns.
DialogUnitRect DialogClientUnits(int32_t height, int32_t width);
// Hundredths of a row or column from a position value.
int32_t PositionHundredths(int32_t value);
// Swaps the position words of a (column, row, width, height) record into row order.
void NormalizePositions(DialogTemplate& dialog);

}  // namespace codalith
