/*
 * The keyboard assignments form lists the commands of a KeyAssignments and the keys bound to the
 * selected command. Its buttons either change the assignments in place (Add, Delete, Reset) or
 * close the form with a KeyDialogEnd that the caller reads back. Add opens a modal capture box
 * that passes each key or mouse click to KeyAssignments::OfferKey until the model reports the key
 * assigned or the capture ended. After every change the key list is rebuilt from the model, so the
 * widgets keep no assignments of their own.
 */
#include "ui/key_assignments_dialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "base/key_code.h"
#include "ui/key_translation.h"

namespace codalith {

namespace {

// "Reset Keyboard Assignments": the layout to reset to, or 0 when cancelled.
int AskLayout(QWidget* owner) {
  QDialog box(owner);
  box.setWindowTitle(QObject::tr("Reset Keyboard Assignments"));
  auto* group = new QGroupBox(QObject::tr("Reset Keyboard To:"), &box);
  auto* standard = new QRadioButton(KeyLayoutName(kStandardKeyLayout), group);
  auto* classic = new QRadioButton(KeyLayoutName(kClassicKeyLayout), group);
  // Standard starts checked, so OK without a choice resets to the standard layout.
  standard->setChecked(true);
  auto* groupLayout = new QVBoxLayout(group);
  groupLayout->addWidget(standard);
  groupLayout->addWidget(classic);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
  auto* layout = new QVBoxLayout(&box);
  layout->addWidget(group);
  layout->addWidget(buttons);
  // Cancel, Esc and the close box all return 0, which AskReset takes as "reset nothing".
  if (box.exec() != QDialog::Accepted) return 0;
  return classic->isChecked() ? kClassicKeyLayout : kStandardKeyLayout;
}

}  // namespace

// --- the capture box ---------------------------------------------------------------------------

KeyCaptureBox::KeyCaptureBox(QWidget* owner, KeyAssignments& dialog, size_t command)
    : QDialog(owner), dialog_(dialog), command_(command) {
  setObjectName("keycapture");
  setWindowTitle(tr("Add Key"));
  auto* text = new QLabel(QString::fromUtf8(kKeyCapturePrompt), this);
  text->setWordWrap(true);
  text->setTextFormat(Qt::PlainText);
  text->setMinimumWidth(fontMetrics().averageCharWidth() * 50);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  setFocusPolicy(Qt::StrongFocus);
}

void KeyCaptureBox::Offer(uint32_t keyCode) {
  // The model decides how the box ends: Assigned closes it accepted, Ended closes it rejected, and
  // GoOn keeps it open for further input.
  switch (dialog_.OfferKey(command_, keyCode)) {
    case CaptureStep::Assigned:
      accept();
      break;
    case CaptureStep::Ended:
      reject();
      break;
    case CaptureStep::GoOn:
      break;
  }
}

bool KeyCaptureBox::event(QEvent* e) {
  // Every key goes to the capture, before Qt uses Tab, Esc or Enter for the dialog itself.
  if (e->type() == QEvent::ShortcutOverride) {
    e->accept();
    return true;
  }
  if (e->type() == QEvent::KeyPress) {
    const TranslatedKey key = TranslateKeyEvent(*static_cast<QKeyEvent*>(e));
    // A key that translates to code 0 is offered nothing, but returning true still keeps it from
    // the dialog's default handling.
    if (key.keyCode != 0) Offer(key.keyCode);
    return true;
  }
  return QDialog::event(e);
}

void KeyCaptureBox::Click(QMouseEvent* e, bool doubleClick) {
  // Mouse buttons can be captured as keys too; a click that translates to 0 is ignored.
  if (const uint32_t code = TranslateMouseEvent(*e, doubleClick)) Offer(code);
}

void KeyCaptureBox::mousePressEvent(QMouseEvent* e) {
  Click(e, false);
}

void KeyCaptureBox::mouseDoubleClickEvent(QMouseEvent* e) {
  Click(e, true);
}

// --- the dialog --------------------------------------------------------------------------------

KeyAssignmentsDialog::KeyAssignmentsDialog(QWidget* owner, KeyAssignments& dialog, size_t selected)
    : QDialog(owner), dialog_(dialog) {
  setObjectName("keyassignments");
  setWindowTitle(tr("Keyboard Assignments"));
  commands_ = new QListWidget(this);
  commands_->setObjectName("commands");
  for (const CommandListEntry& c : dialog_.Commands())
    commands_->addItem(QString::fromStdString(c.name));
  keys_ = new QListWidget(this);
  keys_->setObjectName("keys");

  auto* buttons = new QVBoxLayout;
  auto add = [&](const QString& text, auto slot) {
    auto* b = new QPushButton(text, this);
    // No button becomes default merely by having the focus, so Enter always means OK.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, slot);
    buttons->addWidget(b);
    return b;
  };
  add(tr("OK"), [this] { Leave(KeyDialogEnd::Ok); })->setDefault(true);
  add(tr("Cancel"), [this] { Leave(KeyDialogEnd::Cancel); });
  add(tr("Add"), [this] { Capture(); });
  add(tr("Delete"), [this] { DeleteSelectedKey(); });
  add(tr("Run"), [this] { Leave(KeyDialogEnd::Run); });
  add(tr("Menu.."), [this] { Leave(KeyDialogEnd::Menu); });
  add(tr("List"), [this] { Leave(KeyDialogEnd::List); });
  add(tr("Reset.."), [this] { AskReset(); });
  buttons->addStretch();

  auto* layout = new QHBoxLayout(this);
  layout->addWidget(commands_, 3);
  layout->addWidget(keys_, 2);
  layout->addLayout(buttons);

  connect(commands_, &QListWidget::currentRowChanged, this, [this] { Refresh(); });
  // A `selected` past the end falls back to the first command. Refresh runs again below in case
  // setCurrentRow emits no currentRowChanged, for example when the row does not change.
  commands_->setCurrentRow(selected < dialog_.Commands().size() ? static_cast<int>(selected) : 0);
  Refresh();
}

size_t KeyAssignmentsDialog::Selected() const {
  const int row = commands_->currentRow();
  // With no current row this returns Commands().size(), one past the end, which Capture refuses.
  return row < 0 ? dialog_.Commands().size() : static_cast<size_t>(row);
}

QPushButton* KeyAssignmentsDialog::button(const QString& text) const {
  for (QPushButton* b : findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

void KeyAssignmentsDialog::Refresh() {
  // The highlight keeps its position and is clamped to the new list. For example, with row 2 of 3
  // selected and that key deleted, qBound(0, 2, 1) selects row 1.
  const int keep = keys_->currentRow();
  keys_->clear();
  for (const KeyAssignments::KeyRow& k : dialog_.KeysOf(Selected())) {
    auto* item = new QListWidgetItem(QString::fromStdString(k.name), keys_);
    // The key code is stored with each item, so Delete removes a key by its code and not by its
    // shown name.
    item->setData(Qt::UserRole, static_cast<uint>(k.key));
  }
  if (keys_->count() > 0) keys_->setCurrentRow(qBound(0, keep, keys_->count() - 1));
}

void KeyAssignmentsDialog::Capture() {
  if (Selected() >= dialog_.Commands().size()) return;
  KeyCaptureBox box(this, dialog_, Selected());
  box.exec();
  // The list is rebuilt however the capture ended.
  Refresh();
}

void KeyAssignmentsDialog::DeleteSelectedKey() {
  QListWidgetItem* item = keys_->currentItem();
  if (!item) return;
  dialog_.DeleteKey(Selected(), item->data(Qt::UserRole).toUInt());
  Refresh();
}

void KeyAssignmentsDialog::AskReset() {
  if (const int layout = AskLayout(this)) dialog_.Reset(layout);
  Refresh();
}

void KeyAssignmentsDialog::Leave(KeyDialogEnd end) {
  end_ = end;
  // Only Cancel rejects. Run, Menu and List accept like OK, and the caller tells them apart
  // through End().
  if (end == KeyDialogEnd::Cancel) {
    reject();
  } else {
    accept();
  }
}

KeyDialogEnd RunKeyAssignmentsDialog(QWidget* owner, KeyAssignments& dialog, size_t& selected) {
  KeyAssignmentsDialog form(owner, dialog, selected);
  form.exec();  // Esc and the close button leave as Cancel, the default
  // The row is written back however the form ended, so it may be one past the end when no command
  // is selected.
  selected = form.Selected();
  return form.End();
}

}  // namespace codalith
