// Dialog windows made from templates: placement from rows and columns, mnemonics, and the
// widgets driving the running dialog (typing, boxes, lists, the default button, Escape).

#include "ui/dialog_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTimer>

#include "base/message_queue.h"
#include "tests/ui/qt_test_app.h"
#include "ui/qt_frontend.h"

namespace codalith {
namespace {

using CT = ControlType;
namespace cf = control_flag;

const std::vector<std::string> kItems = {"alpha", "beta", "gamma"};

DialogTemplate Sample() {
  DialogTemplate t;
  t.title = "Sample";
  t.height = 10;
  t.width = 36;
  t.callback = [](Dialog&, DialogEvent event, DialogEventArgs& args) -> int32_t {
    if (event == DialogEvent::ItemCount) return static_cast<int32_t>(kItems.size());
    if (event == DialogEvent::ItemText) *args.text = kItems[static_cast<size_t>(args.item)];
    return 0;
  };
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

void PressKey(QWidget* widget, int key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &press);
}

template <typename W>
W* Control(DialogForm& form, int32_t id) {
  return qobject_cast<W*>(form.controlWidget(form.dialog().IndexOf(id)));
}

TEST(DialogForm, PlacesControlsByRowsAndColumnsAndDrivesTheDialog) {
  std::string name = "start";
  int32_t matchCase = 0, item = 1;
  Dialog dialog(Sample(), {&name, &matchCase, &item});
  DialogForm form(nullptr, dialog);
  QFontMetrics metrics(form.font());
  auto* edit = Control<QLineEdit>(form, 101);
  ASSERT_NE(edit, nullptr);
  // Column 12 is 4 * 12 + 4 dialog units across, a quarter character each.
  EXPECT_EQ(edit->x(), 52 * (metrics.averageCharWidth() * 100 / 4) / 100);
  EXPECT_EQ(Control<QPushButton>(form, kOkId)->text(), "OK");
  EXPECT_EQ(Control<QCheckBox>(form, 102)->text(), "&Match case");

  QTimer::singleShot(0, [&] {
    EXPECT_EQ(edit->text(), "start");
    EXPECT_EQ(Control<QListView>(form, 103)->currentIndex().row(), 1);
    PressKey(edit, Qt::Key_X, "X");  // replaces the selected text
    Control<QCheckBox>(form, 102)->click();
    Control<QPushButton>(form, kOkId)->click();
  });
  form.RunModal();
  EXPECT_EQ(dialog.result(), kOkId);
  EXPECT_EQ(name, "X");
  EXPECT_EQ(matchCase, 1);
}

TEST(DialogForm, EscapeCancelsThroughTheFrontEnd) {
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
  EXPECT_EQ(name, "keep");
}

}  // namespace
}  // namespace codalith
