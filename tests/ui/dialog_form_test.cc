// Dialog windows made from templates: placement from rows and columns, mnemonics, and the
// widgets driving the running dialog (typing, boxes, lists, the default button, Escape).

#include "ui/dialog_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include "base/key_code.h"
#include "base/message_queue.h"
#include "tests/ui/qt_test_app.h"
#include "ui/qt_frontend.h"

namespace codalith {
namespace {

using CT = ControlType;
namespace cf = control_flag;

// Rows the Sample list control shows: ItemCount answers 3, and ItemText answers the entry at
// args.item.
const std::vector<std::string> kItems = {"alpha", "beta", "gamma"};

DialogTemplate Sample() {
  DialogTemplate t;
  t.title = "Sample";
  t.height = 10;
  t.width = 36;
  // Only the list's two questions get an answer; every other event returns 0.
  t.callback = [](Dialog&, DialogEvent event, DialogEventArgs& args) -> int32_t {
    if (event == DialogEvent::ItemCount) return static_cast<int32_t>(kItems.size());
    if (event == DialogEvent::ItemText) *args.text = kItems[static_cast<size_t>(args.item)];
    return 0;
  };
  // The first two numbers of each row are row and column, as the layout check on the edit at
  // column 12 shows. The check box carries no '&', yet the first test expects the form to show it
  // as "&Match case".
  t.controls = {
      {1, 2, 1, 8, "&Name:", CT::StaticText},
      {1, 12, 1, 20, "", CT::Edit, 0, 101, 0, 64},
      {3, 2, 1, 20, "Match case", CT::CheckBox, 0, 102},
      {4, 2, 3, 20, "", CT::List, 0, 103},
      {8, 2, 1, 8, "OK", CT::PushButton, cf::kOk, kOkId},
      {8, 12, 1, 8, "Cancel", CT::PushButton, cf::kCancel, kCancelId},
      {0, 0, 0, 0, nullptr, CT::End},
  };
  return t;
}

// Sends only the press, synchronously, with no release; `text` is what Qt reports as typed and
// stays empty for keys without a character.
void PressKey(QWidget* widget, int key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &press);
}

template <typename W>
W* Control(DialogForm& form, int32_t id) {
  // Goes from dialog id to control index to widget. qobject_cast gives null when the widget is not
  // a W.
  return qobject_cast<W*>(form.controlWidget(form.dialog().IndexOf(id)));
}

TEST(DialogForm, PlacesControlsByRowsAndColumnsAndDrivesTheDialog) {
  std::string name = "start";
  int32_t matchCase = 0, item = 1;
  // The variables bind in control order: name to the edit, matchCase to the check box and item to
  // the list. So item 1 starts the list on beta.
  Dialog dialog(Sample(), {&name, &matchCase, &item});
  DialogForm form(nullptr, dialog);
  QFontMetrics metrics(form.font());
  auto* edit = Control<QLineEdit>(form, 101);
  ASSERT_NE(edit, nullptr);
  // Column 12 is 4 * 12 + 4 dialog units across, a quarter character each.
  EXPECT_EQ(edit->x(), 52 * (metrics.averageCharWidth() * 100 / 4) / 100);
  EXPECT_EQ(Control<QPushButton>(form, kOkId)->text(), "OK");
  EXPECT_EQ(Control<QCheckBox>(form, 102)->text(), "&Match case");

  // A zero timer runs these steps inside RunModal's event loop, after the form has filled its
  // widgets. The OK click ends that loop.
  QTimer::singleShot(0, [&] {
    EXPECT_EQ(edit->text(), "start");
    EXPECT_EQ(Control<QListView>(form, 103)->currentIndex().row(), 1);
    PressKey(edit, Qt::Key_X, "X");  // replaces the selected text
    Control<QCheckBox>(form, 102)->click();
    Control<QPushButton>(form, kOkId)->click();
  });
  form.RunModal();
  // After OK the bound variables hold the edited values: the typed X replaced "start", and the
  // click toggled matchCase to 1.
  EXPECT_EQ(dialog.result(), kOkId);
  EXPECT_EQ(name, "X");
  EXPECT_EQ(matchCase, 1);
}

TEST(DialogForm, KeysAndClicksReachTheDialogBeforeTheWidgets) {
  // A key capture: a custom control whose dialog takes every key and click as a key code.
  std::vector<uint32_t> codes;
  DialogTemplate t;
  t.title = "Capture";
  t.height = 6;
  t.width = 30;
  t.controls = {
      {1, 2, 3, 26, "Press a key", CT::Custom, 0, 110},
      {4, 2, 1, 8, "OK", CT::PushButton, cf::kOk, kOkId},
      {0, 0, 0, 0, nullptr, CT::End},
  };
  // Every KeyPressed event adds one code and returns 1. On the third code the callback cancels the
  // dialog, which is what ends RunModal, so a lost event leaves the test waiting.
  t.callback = [&](Dialog& d, DialogEvent event, DialogEventArgs& args) -> int32_t {
    if (event != DialogEvent::KeyPressed) return 0;
    codes.push_back(static_cast<uint32_t>(*args.value));
    if (codes.size() == 3) d.CancelDialog();
    return 1;
  };
  Dialog dialog(t, {});
  DialogForm form(nullptr, dialog);
  QWidget* area = form.controlWidget(dialog.IndexOf(110));
  QTimer::singleShot(0, [&] {
    area->setFocus();
    // Tab and Escape are keys like any other here: no move to the button, no cancel.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier | Qt::AltModifier);
    QApplication::sendEvent(area, &tab);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(area, &escape);
    // A Shift+left press in the area reaches the callback as a key code too, and it is the third
    // one.
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(area, &click);
  });
  form.RunModal();
  ASSERT_EQ(codes.size(), 3u);
  EXPECT_EQ(codes[0], kKeyCtrl | kKeyAlt | kVkTab);
  // Only the low byte of the Escape code is compared, so any other bits set on it do not fail the
  // check.
  EXPECT_EQ(codes[1] & 0xFF, kVkEscape & 0xFF);
  EXPECT_NE(codes[2], 0u);
  // The Cancel result comes from the callback's CancelDialog, since Escape in the capture area did
  // not cancel.
  EXPECT_EQ(dialog.result(), kCancelId);
}

TEST(DialogForm, EscapeCancelsThroughTheFrontEnd) {
  // Here the front end builds the form, so the timer finds it as the active modal widget instead
  // of holding a pointer.
  MessageQueue queue;
  QtFrontend frontend(queue);
  std::string name = "keep";
  int32_t matchCase = 0, item = 0;
  QTimer::singleShot(0, [] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    PressKey(modal, Qt::Key_Escape);
  });
  Dialog dialog(Sample(), {&name, &matchCase, &item});
  frontend.RunModal(dialog);
  EXPECT_TRUE(dialog.ended());
  EXPECT_EQ(dialog.result(), kCancelId);
  // Cancelling leaves the bound name as it was.
  EXPECT_EQ(name, "keep");
}

}  // namespace
}  // namespace codalith
