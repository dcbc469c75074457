/*
 * Drives the key assignments dialog over a fresh app fixture. The form lists every command and the
 * keys of command 66. A capture box adds Ctrl+Alt+Tab as that command's first key, deleting the
 * selected row removes it again, and the Run button ends the form with KeyDialogEnd::Run.
 */
#include "ui/key_assignments_dialog.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

#include "app/app_fixture.h"
#include "base/key_code.h"
#include "tests/ui/qt_test_app.h"

namespace codalith {
namespace {

QStringList Texts(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

TEST(KeyAssignmentsDialog, ListsKeysCapturesAndDeletesThem) {
  testing::AppFixture fx;
  KeyAssignments dialog(fx.app);
  // IndexOf turns command number 66 into its row; the form opens on that row, whose keys are F5
  // and Ctrl+G.
  const size_t goToLine = dialog.IndexOf(66);
  KeyAssignmentsDialog form(nullptr, dialog, goToLine);
  EXPECT_EQ(form.commandList()->count(), static_cast<int>(dialog.Commands().size()));
  EXPECT_EQ(form.Selected(), goToLine);
  EXPECT_EQ(Texts(form.keyList()), (QStringList{"F5", "Ctrl+G"}));

  // Tab is a key like any other in the capture box, not a move between its widgets.
  KeyCaptureBox box(&form, dialog, goToLine);
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier | Qt::AltModifier);
  QApplication::sendEvent(&box, &tab);
  EXPECT_EQ(box.result(), QDialog::Accepted);
  EXPECT_EQ(fx.app.keys.FirstKeyForCommand(66), kKeyCtrl | kKeyAlt | kVkTab);

  // Refresh rebuilds the key list, and the captured key now comes first.
  form.Refresh();
  EXPECT_EQ(Texts(form.keyList()), (QStringList{"Ctrl+Alt+Tab", "F5", "Ctrl+G"}));
  form.keyList()->setCurrentRow(0);
  form.DeleteSelectedKey();
  EXPECT_EQ(Texts(form.keyList()), (QStringList{"F5", "Ctrl+G"}));  // the new key went

  form.button("Run")->click();
  EXPECT_EQ(form.End(), KeyDialogEnd::Run);
}

}  // namespace
}  // namespace codalith
