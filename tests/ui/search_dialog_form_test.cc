// The Search and Replace forms of the Qt front end: their controls follow the dialog model,
// keys typed into them reach it, and they answer what closed them.

#include "ui/search_dialog_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "base/key_code.h"
#include "base/message_queue.h"
#include "search/search_options.h"
#include "tests/ui/qt_test_app.h"
#include "ui/qt_frontend.h"

namespace codalith {
namespace {

using Box = SearchDialogBox;
using Button = SearchDialogButton;
using Field = SearchDialogField;

// Queues the check with a zero timer so it runs only once an event loop spins, which is inside
// RunDialog's modal loop, where the open form is the active modal widget; it must therefore be
// called before RunDialog, which blocks until the form closes, and a failed ASSERT_NE leaves only
// this lambda.
void ActOnNextForm(std::function<void(SearchDialogForm&)> act) {
  QTimer::singleShot(0, [act] {
    auto* form = qobject_cast<SearchDialogForm*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    act(*form);
  });
}

void Press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier,
           const QString& text = QString()) {
  // Only a key press is delivered, synchronously; no release follows, and text stays empty for
  // keys such as F3 that type nothing.
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(target, &press);
}

void Type(QLineEdit* edit, const QString& text) {
  // Each character becomes the key of its upper-case code with itself as text, so 'a' is sent as
  // Qt::Key_A carrying "a".
  for (QChar c : text) Press(edit, static_cast<Qt::Key>(c.toUpper().unicode()), {}, QString(c));
}

TEST(SearchDialogForm, ChecksClearEachOtherAndTheSearchKeyCloses) {
  MessageQueue queue;
  QtFrontend frontend(queue);
  SearchDialogState start = StartSearchDialog(SearchDialogKind::Search, kSearchWrapAround, "", "",
                                              /*selectionApplies=*/false);
  start.forwardKeys = {NormalizeKey(kKeyFunction | 0x72)};
  // The backward list holds the same key as the forward one with Shift added, which is what the
  // press at the end of the check must match.
  start.backwardKeys = {NormalizeKey(kKeyFunction | kKeyShift | 0x72)};
  ActOnNextForm([](SearchDialogForm& f) {
    EXPECT_EQ(f.windowTitle(), "Search");
    EXPECT_EQ(f.button(Button::Files)->text(), "&Files...");
    EXPECT_EQ(f.button(Button::Replace), nullptr);
    // The pattern starts empty, so the buttons that search have nothing to act on and start
    // disabled.
    EXPECT_FALSE(f.button(Button::Search)->isEnabled());
    EXPECT_FALSE(f.button(Button::All)->isEnabled());
    EXPECT_TRUE(f.box(Box::WrapAround)->isChecked());
    EXPECT_TRUE(f.direction(false)->isChecked());

    Type(f.field(Field::Pattern), "abc");
    EXPECT_EQ(f.field(Field::Pattern)->text(), "abc");
    EXPECT_TRUE(f.button(Button::Search)->isEnabled());
    // Whole File and Wrap Around clear each other, and Selection then clears Whole File.
    f.box(Box::WholeFile)->click();
    EXPECT_FALSE(f.box(Box::WrapAround)->isChecked());
    f.box(Box::Selection)->click();
    EXPECT_FALSE(f.box(Box::WholeFile)->isChecked());
    EXPECT_TRUE(f.box(Box::Selection)->isChecked());
    // Shift+F3 is bound to Search Backward: it closes the form as "Search", backwards.
    Press(f.box(Box::Selection), Qt::Key_F3, Qt::ShiftModifier);
  });
  SearchDialogModel model(start);
  // RunDialog returns true when a button or a bound key closed the form; the answer then holds
  // that button and the controls' final state.
  EXPECT_TRUE(frontend.RunDialog(model));
  const std::optional<SearchDialogResult>& r = model.answer();
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->button, Button::Search);
  EXPECT_EQ(r->state.pattern, "abc");
  EXPECT_TRUE(r->state.backward);
  EXPECT_TRUE(r->state.Checked(Box::Selection));
  EXPECT_FALSE(r->state.Checked(Box::WrapAround));
}

TEST(SearchDialogForm, ReplaceFormAnswersItsButtonsAndCancels) {
  MessageQueue queue;
  QtFrontend frontend(queue);
  SearchDialogState start =
      StartSearchDialog(SearchDialogKind::Replace, kSearchWrapAround, "old", "new", false);
  start.cursorWord = "word_1";
  ActOnNextForm([](SearchDialogForm& f) {
    EXPECT_EQ(f.windowTitle(), "Replace");
    EXPECT_EQ(f.field(Field::Replacement)->text(), "new");
    EXPECT_FALSE(f.box(Box::WrapAround)->isChecked());
    EXPECT_TRUE(f.box(Box::WholeFile)->isChecked());
    EXPECT_EQ(f.box(Box::SelectWhenFound), nullptr);
    // The Word button has no SearchDialogButton value, so it is found by its text; clicking it
    // copies cursorWord into the pattern.
    for (QPushButton* b : f.findChildren<QPushButton*>())
      if (b->text() == "Word") b->click();
    EXPECT_EQ(f.field(Field::Pattern)->text(), "word_1");
    f.button(Button::Replace)->click();
  });
  SearchDialogModel model(start);
  EXPECT_TRUE(frontend.RunDialog(model));
  std::optional<SearchDialogResult> r = model.answer();
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->button, Button::Replace);
  EXPECT_EQ(r->state.pattern, "word_1");

  ActOnNextForm([](SearchDialogForm& f) { f.reject(); });  // Escape or the close button
  // A fresh model from the same start opens a second form on the same front end; a rejected form
  // yields false and leaves the answer empty.
  SearchDialogModel cancelled(start);
  EXPECT_FALSE(frontend.RunDialog(cancelled));
  EXPECT_EQ(cancelled.answer(), std::nullopt);
}

}  // namespace
}  // namespace codalith
