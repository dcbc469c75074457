// The list chooser of the Qt front end: rows, buttons, the selected row, and closing.

#include "ui/list_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "base/message_queue.h"
#include "tests/ui/qt_test_app.h"
#include "ui/qt_frontend.h"

namespace codalith {
namespace {

// Runs `act` on the list dialog as soon as it is up.
void ActOnNextList(std::function<void(ListDialog&)> act) {
  QTimer::singleShot(0, [act] {
    auto* dialog = qobject_cast<ListDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    act(*dialog);
  });
}

QPushButton* ButtonNamed(ListDialog& d, const QString& text) {
  for (QPushButton* b : d.findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

TEST(ListDialog, AnswersTheButtonPressedAndTheRowSelected) {
  MessageQueue queue;
  QtFrontend frontend(queue);
  ActOnNextList([](ListDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Multiple Definitions");
    ASSERT_EQ(d.list()->count(), 3);
    EXPECT_EQ(d.list()->item(2)->text(), "3 f - <Function>");
    EXPECT_EQ(d.selectedRow(), 1) << "the initial row";
    d.list()->setCurrentRow(2);
    ASSERT_NE(ButtonNamed(d, "Info.."), nullptr);
    ButtonNamed(d, "Info..")->click();
  });
  const ListChoice c =
      frontend.ChooseFromList("Multiple Definitions", {"1 f - a", "2 f - b", "3 f - <Function>"},
                              {"Select", "Info..", "Cancel"}, 1);
  EXPECT_EQ(c, (ListChoice{1, 2}));

  ActOnNextList([](ListDialog& d) { d.reject(); });  // Escape or the window's close button
  EXPECT_EQ(frontend.ChooseFromList("T", {"a"}, {"Select", "Cancel"}, 0).button, -1);
}

}  // namespace
}  // namespace codalith
