/*
 * Builds the Search or Replace form over a SearchDialogModel and keeps the two in step. Each
 * widget handler passes its event to the model and then calls Sync, which writes the model's whole
 * state back into the widgets with their signals blocked, so nothing echoes back to the model.
 * Buttons and search keys close the form only when the model returns a result, which Close stores
 * before accepting. RunSearchDialogForm runs the form modally and deletes it afterwards.
 */
#include "ui/search_dialog_form.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "ui/key_translation.h"

namespace codalith {

namespace {

QString FromUtf8(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

SearchDialogForm::SearchDialogForm(QWidget* owner, SearchDialogModel& model)
    : QDialog(owner), model_(model) {
  const SearchDialogKind kind = model.state().kind;
  setObjectName(kind == SearchDialogKind::Search ? "searchDialog" : "replaceDialog");
  setWindowTitle(QString::fromUtf8(SearchDialogTitle(kind)));

  auto* grid = new QGridLayout;
  AddField(SearchDialogField::Pattern, grid, 0);
  auto* word = new QPushButton(tr("Word"), this);
  // Not auto-default, so Enter does not go to whichever button has the focus.
  word->setAutoDefault(false);
  grid->addWidget(word, 0, 2);
  connect(word, &QPushButton::clicked, this, [this] {
    model_.PressWord();
    Sync();
  });
  // The pattern is row 0 and the replacement row 1, the latter only in Replace.
  if (kind == SearchDialogKind::Replace) AddField(SearchDialogField::Replacement, grid, 1);

  // The check boxes: options on the left, the "Search" group on the right.
  auto* options = new QVBoxLayout;
  auto* group = new QGroupBox(tr("Search"), this);
  auto* groupLayout = new QVBoxLayout(group);
  auto* scope = new QVBoxLayout;
  // The direction radio buttons exist only in Search; Sync and direction() rely on both pointers
  // being null otherwise.
  if (kind == SearchDialogKind::Search) {
    forward_ = new QRadioButton(tr("Forward"), group);
    backward_ = new QRadioButton(tr("Backward"), group);
    groupLayout->addWidget(forward_);
    groupLayout->addWidget(backward_);
    connect(forward_, &QRadioButton::clicked, this, [this] { model_.SetBackward(false); });
    connect(backward_, &QRadioButton::clicked, this, [this] { model_.SetBackward(true); });
  }
  for (SearchDialogBox b : SearchDialogBoxes(kind)) {
    auto* check = new QCheckBox(QString::fromUtf8(SearchDialogBoxLabel(b)), this);
    boxes_[b] = check;
    connect(check, &QCheckBox::clicked, this, [this, b](bool on) {
      model_.SetChecked(b, on);
      Sync();
    });
    // In Replace, Selection and WholeFile go into the "Search" group; in Search they go below it,
    // together with ConfirmReplacements; every other box goes into the left column.
    const bool isScope = b == SearchDialogBox::Selection || b == SearchDialogBox::WholeFile;
    if (isScope && kind == SearchDialogKind::Replace) {
      groupLayout->addWidget(check);
    } else if (isScope || b == SearchDialogBox::ConfirmReplacements) {
      scope->addWidget(check);
    } else {
      options->addWidget(check);
    }
  }
  auto* right = new QVBoxLayout;
  right->addWidget(group);
  right->addLayout(scope);
  right->addStretch();
  options->addStretch();

  auto* buttons = new QVBoxLayout;
  bool first = true;
  for (SearchDialogButton b : SearchDialogButtons(kind)) {
    auto* push = new QPushButton(QString::fromUtf8(SearchDialogButtonText(kind, b)), this);
    push->setAutoDefault(false);
    // Only the first listed button is the default, so Enter presses it.
    push->setDefault(first);
    first = false;
    buttons_[b] = push;
    buttons->addWidget(push);
    // Press gives nullopt for a button that cannot be pressed now, and Close then leaves the form
    // open.
    connect(push, &QPushButton::clicked, this, [this, b] { Close(model_.Press(b)); });
  }
  buttons->addStretch();

  auto* body = new QHBoxLayout;
  body->addLayout(options);
  body->addLayout(right);
  auto* left = new QVBoxLayout;
  left->addLayout(grid);
  left->addLayout(body);
  auto* top = new QHBoxLayout(this);
  top->addLayout(left, 1);
  top->addLayout(buttons);

  // Every key press of the form passes the filter first: the search keys must work whichever
  // control has the focus.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
  // Only the widgets that exist at this point are filtered, so the filter must be installed after
  // the whole layout is built.
  installEventFilter(this);
  // Sync runs before the focus moves so that the pattern field already holds the model's text when
  // it is selected.
  Sync();
  fields_[SearchDialogField::Pattern]->setFocus();
  fields_[SearchDialogField::Pattern]->selectAll();
}

QLineEdit* SearchDialogForm::AddField(SearchDialogField which, QGridLayout* grid, int row) {
  auto* label = new QLabel(QString::fromUtf8(SearchDialogFieldLabel(model_.state().kind, which)));
  auto* edit = new QLineEdit(this);
  // The field never accepts more than kDialogFieldLength characters; its minimum width is about 40
  // average characters of its font.
  edit->setMaxLength(static_cast<int>(kDialogFieldLength));
  edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 40);
  label->setBuddy(edit);
  grid->addWidget(label, row, 0);
  grid->addWidget(edit, row, 1);
  fields_[which] = edit;
  // textEdited fires for the user's edits only, not for setText, so Sync's own writes cannot loop
  // back here.
  connect(edit, &QLineEdit::textEdited, this, [this, which](const QString& text) {
    model_.SetText(which, text.toStdString());
    Sync();
  });
  return edit;
}

QLineEdit* SearchDialogForm::field(SearchDialogField which) const {
  auto it = fields_.find(which);
  return it == fields_.end() ? nullptr : it->second;
}

QCheckBox* SearchDialogForm::box(SearchDialogBox which) const {
  auto it = boxes_.find(which);
  return it == boxes_.end() ? nullptr : it->second;
}

QPushButton* SearchDialogForm::button(SearchDialogButton which) const {
  auto it = buttons_.find(which);
  return it == buttons_.end() ? nullptr : it->second;
}

void SearchDialogForm::Sync() {
  const SearchDialogState& s = model_.state();
  for (auto& [which, edit] : fields_) {
    // Any field that is not the pattern shows the replacement.
    const std::string& text = which == SearchDialogField::Pattern ? s.pattern : s.replacement;
    // A field being typed into keeps its text (and caret) as long as the model agrees.
    if (edit->text().toStdString() != text) {
      const QSignalBlocker block(edit);
      edit->setText(FromUtf8(text));
    }
  }
  for (auto& [which, check] : boxes_) {
    const QSignalBlocker block(check);
    check->setChecked(s.Checked(which));
  }
  if (forward_ != nullptr) {
    const QSignalBlocker blockForward(forward_);
    const QSignalBlocker blockBackward(backward_);
    forward_->setChecked(!s.backward);
    backward_->setChecked(s.backward);
  }
  // Buttons are enabled from the model on every Sync, so a change in one field or box can enable
  // or disable any button.
  for (auto& [which, push] : buttons_) push->setEnabled(model_.Enabled(which));
}

void SearchDialogForm::Close(const std::optional<SearchDialogResult>& result) {
  if (!result) return;  // a button that cannot be pressed now
  // The result is stored before accept so that RunSearchDialogForm can read it after exec returns.
  result_ = result;
  accept();
}

bool SearchDialogForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const TranslatedKey code = TranslateKeyEvent(*key);
    // A search key is taken even when the model returns no result; Sync then shows any change it
    // made, such as the direction.
    if (code.keyCode != 0 && model_.IsSearchKey(code.keyCode)) {
      const std::optional<SearchDialogResult> closed = model_.PressKey(code.keyCode);
      Sync();
      Close(closed);
      return true;
    }
    // Up and Down are handled only in the text fields; in other widgets they fall through to
    // normal handling.
    if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
      for (auto& [which, edit] : fields_) {
        if (watched != edit) continue;
        model_.Recall(which, key->key() == Qt::Key_Up);
        Sync();
        edit->selectAll();
        return true;
      }
    }
  } else if (event->type() == QEvent::FocusOut) {
    // Leaving a field reports it to the model but does not consume the event, so the focus change
    // still happens.
    for (auto& [which, edit] : fields_)
      if (watched == edit) model_.LeaveField(which);
  }
  return QDialog::eventFilter(watched, event);
}

bool RunSearchDialogForm(QWidget* owner, SearchDialogModel& model) {
  // The QPointer becomes null if the form is deleted while exec runs, and the code then reads
  // nothing from it.
  QPointer<SearchDialogForm> form = new SearchDialogForm(owner, model);
  form->exec();
  bool closed = false;
  if (form) {
    // Escape or the close button leaves result_ empty, so only a button or search key that closed
    // the form gives true.
    closed = form->result().has_value();
    delete form.data();
  }
  return closed;
}

}  // namespace codalith
