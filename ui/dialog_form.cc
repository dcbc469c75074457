/*
 * Builds a fixed-size Qt window for a running Dialog, with one widget per control record, and
 * keeps the two in step. Template positions and sizes are in dialog units, turned into pixels
 * through unitX_ and unitY_, which come from the font. User actions go to the dialog through
 * UserSetText, UserSelect, Notify and KeyPressed, and each is followed by AfterUserAction, which
 * closes the window once the dialog has ended. The dialog pushes its state back through the
 * DialogView calls, chiefly ControlChanged and ItemsChanged, while updating_ keeps those
 * programmatic widget changes from being reported back as user edits. List controls read their
 * items lazily through DialogListModel and draw them with ColumnDelegate.
 */
#include "ui/dialog_form.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyledItemDelegate>

#include "base/edit_history.h"
#include "base/list_columns.h"
#include "ui/key_translation.h"

namespace codalith {

namespace {

// Passes the byte count explicitly, so the whole std::string converts, including any embedded zero
// bytes.
QString FromUtf8(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::string ToUtf8(const QString& s) {
  return s.toUtf8().toStdString();
}

// The items of a list control, asked of the dialog as they are drawn: only the shown range.
class DialogListModel final : public QAbstractListModel {
 public:
  // The model stores no items itself. Every count and text is asked of the dialog for control
  // `index` each time a view needs it.
  DialogListModel(Dialog& dialog, int index, QObject* parent)
      : QAbstractListModel(parent), dialog_(dialog), index_(index) {}

  // The dialog's item number shown in row 0. Every row number in this model is an offset from it.
  int first() const { return dialog_.shownFirst(index_); }
  // A negative shownEnd means the shown range runs to the last item. For example, first 10, end -1
  // and 25 items give 15 rows, and max(0) keeps the count non-negative if first passes end.
  int rowCount(const QModelIndex& parent) const override {
    if (parent.isValid()) return 0;
    int32_t end = dialog_.shownEnd(index_);
    if (end < 0) end = dialog_.ItemCount(index_);
    return std::max(0, end - first());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    // Row r stands for item first() + r. With first 10, row 2 asks the dialog for item 12.
    return FromUtf8(dialog_.ItemText(index_, first() + index.row()));
  }
  // An empty reset is enough, because the data lives in the dialog: it makes every attached view
  // ask for the row count and the texts again.
  void Reset() {
    beginResetModel();
    endResetModel();
  }

 private:
  Dialog& dialog_;
  int index_;
};

// Draws a list row's tab-separated cells at the list's column stops (average character
// widths), or without stops at tab stops every eighth of an inch.
class ColumnDelegate final : public QStyledItemDelegate {
 public:
  ColumnDelegate(const Dialog& dialog, int index, QObject* parent)
      : QStyledItemDelegate(parent), dialog_(dialog), index_(index) {}

  // Rows without a tab take the standard path. Tabbed rows are drawn in two passes: first the item
  // frame without text, then each cell at its computed x.
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    if (!opt.text.contains(QLatin1Char('\t'))) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    const QString text = opt.text;
    // With the text cleared, drawControl paints only the background, selection and focus frame, so
    // the tab-laden string is never drawn as one piece.
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    // Insets the text area by the focus-frame margin plus one pixel on each side, so cells do not
    // touch the focus frame.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    area.adjust(margin, 0, -margin, 0);

    const QFontMetrics metrics(opt.font);
    const QStringList cells = text.split(QLatin1Char('\t'));
    std::vector<int32_t> widths;
    for (const QString& cell : cells) widths.push_back(metrics.horizontalAdvance(cell));
    std::vector<int32_t> stops;
    for (int32_t column : dialog_.listColumns(index_))
      stops.push_back(column * metrics.averageCharWidth());
    if (stops.empty()) {
      // Default stops: the next eighth of an inch after each cell.
      const int32_t step = std::max(1, (widget ? widget->logicalDpiX() : 96) / 8);
      int32_t end = 0;
      for (size_t i = 0; i + 1 < widths.size(); ++i) {
        // Rounds the end of the previous cell down to the step, then adds one step, giving the
        // next stop strictly past it. With widths 30 and 20 and a step of 12 (96 dpi), the stops
        // are 36 and then (36+20)/12*12+12 = 60. The last cell needs no stop, so this adds one
        // stop fewer than there are cells.
        end = (end + widths[i]) / step * step + step;
        stops.push_back(end);
      }
    }
    const std::vector<int32_t> at =
        ListCellPositions(widths, stops, metrics.horizontalAdvance(QLatin1Char(' ')));

    painter->save();
    painter->setFont(opt.font);
    const QPalette::ColorGroup group =
        (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    // Selected rows use the highlighted-text colour, and disabled lists use the palette's disabled
    // group.
    painter->setPen(opt.palette.color(
        group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
    for (qsizetype i = 0; i < cells.size(); ++i) {
      const int left = area.left() + at[static_cast<size_t>(i)];
      // Once a cell would start at or past the right edge, no later cell can show, so the loop
      // stops there.
      if (left >= area.right()) break;
      const QRect cell(left, area.top(), area.right() - left, area.height());
      // Each cell may run to the right edge of the area and is elided with an ellipsis past that
      // width. A long cell can therefore cover the space of later stops, but those cells are drawn
      // over it.
      painter->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                        metrics.elidedText(cells[i], Qt::ElideRight, cell.width()));
    }
    painter->restore();
  }

 private:
  const Dialog& dialog_;
  int index_;
};

}  // namespace

DialogForm::DialogForm(QWidget* owner, Dialog& dialog) : QDialog(owner), dialog_(dialog) {
  setObjectName("dialog");
  // Falls back to the program name when the template gives no title.
  setWindowTitle(dialog_.title().empty() ? QStringLiteral("Codalith") : FromUtf8(dialog_.title()));
  QFontMetrics metrics(font());
  // Pixels per dialog unit, in hundredths: a horizontal unit is a quarter of the average character
  // width, and a vertical unit is an eighth of the line height. For example, a 7-pixel character
  // width gives 175 (1.75 px), and a 16-pixel height gives 200. The max keeps both above zero,
  // because they are used as multipliers.
  unitX_ = std::max(1, metrics.averageCharWidth() * 100 / 4);
  unitY_ = std::max(1, metrics.height() * 100 / 8);
  Build();
  // Registers as the view only after Build has filled widgets_, so every update call from the
  // dialog finds its widgets in place.
  dialog_.SetView(this);
  // The callback brings enabling and texts up to date while the dialog is quiet.
  idle_.setInterval(50);
  connect(&idle_, &QTimer::timeout, this, [this] {
    dialog_.Idle();
    AfterUserAction();
  });
}

DialogForm::~DialogForm() {
  // Unregisters, so the dialog never calls into a destroyed window.
  dialog_.SetView(nullptr);
}

void DialogForm::Build() {
  const DialogTemplate& t = dialog_.dialogTemplate();
  DialogUnitRect client = DialogClientUnits(t.height, t.width);
  // The client area in dialog units, scaled to pixels the same way Place scales each control.
  setFixedSize(client.width * unitX_ / 100, client.height * unitY_ / 100);
  // Keeps one slot per control record. A record with no widget (the default case of MakeWidget)
  // stays null, and every lookup by index must allow for that.
  widgets_.assign(static_cast<size_t>(dialog_.controlCount()), nullptr);
  for (int i = 0; i < dialog_.controlCount(); ++i) {
    QWidget* w = MakeWidget(i);
    widgets_[static_cast<size_t>(i)] = w;
    if (w == nullptr) continue;
    w->setObjectName(QStringLiteral("control%1").arg(dialog_.control(i).id));
    // Routes the widget's focus, key and mouse events through eventFilter, which maps the widget
    // back to its index.
    w->installEventFilter(this);
    Place(i, w);
    // Sends the group box behind its siblings, so the controls it frames stay clickable and
    // visible.
    if (dialog_.control(i).type == ControlType::GroupBox) w->lower();
  }
  // A label with a mnemonic hands the focus to the field it names.
  for (int i = 0; i + 1 < dialog_.controlCount(); ++i) {
    auto* label = qobject_cast<QLabel*>(widgets_[static_cast<size_t>(i)]);
    if (label && widgets_[static_cast<size_t>(i + 1)]) {
      label->setBuddy(widgets_[static_cast<size_t>(i + 1)]);
    }
  }
  // Pulls each control's initial text, state, enabling and visibility from the dialog.
  for (int i = 0; i < dialog_.controlCount(); ++i) ControlChanged(i);
}

QWidget* DialogForm::MakeWidget(int index) {
  const ControlRecord& r = dialog_.control(index);
  switch (r.type) {
    case ControlType::Edit: {
      // An edit taller than 100 by PositionHundredths becomes a multi-line text box, and any other
      // edit becomes a single-line field.
      if (PositionHundredths(r.height) > 100) {
        auto* edit = new QPlainTextEdit(this);
        connect(edit, &QPlainTextEdit::textChanged, this, [this, index, edit] {
          // textChanged also fires when ControlChanged sets the text, so those changes are dropped
          // here. Otherwise the dialog would receive its own text back as a user edit.
          if (updating_) return;
          dialog_.UserSetText(index, ToUtf8(edit->toPlainText()));
          AfterUserAction();
        });
        return edit;
      }
      auto* edit = new QLineEdit(this);
      if (r.aux > 1 && !(r.flags & (control_flag::kSigned | control_flag::kUnsigned))) {
        // Text edits are limited to aux - 1 characters, so aux 11 allows 10. Fields flagged signed
        // or unsigned get no length limit.
        edit->setMaxLength(r.aux - 1);
      }
      // textEdited fires only for typing, never for setText, so this handler needs no updating_
      // check.
      connect(edit, &QLineEdit::textEdited, this, [this, index](const QString& text) {
        dialog_.UserSetText(index, ToUtf8(text));
        AfterUserAction();
      });
      return edit;
    }
    case ControlType::StaticText:
    case ControlType::PlainText:
    case ControlType::FramedText: {
      auto* label = new QLabel(this);
      if (r.flags & control_flag::kCentred) label->setAlignment(Qt::AlignCenter);
      if (r.type == ControlType::FramedText) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      // Plain text, so a dialog string is never taken as rich text.
      label->setTextFormat(Qt::PlainText);
      return label;
    }
    case ControlType::PushButton: {
      auto* button = new QPushButton(this);
      // Buttons never become default just by taking the focus. The default button is set only by
      // the kDefault flag in ControlChanged.
      button->setAutoDefault(false);
      connect(button, &QPushButton::clicked, this, [this, index] {
        dialog_.Notify(index, ControlNotice::Clicked);
        AfterUserAction();
      });
      return button;
    }
    case ControlType::CheckBox: {
      auto* box = new QCheckBox(this);
      connect(box, &QCheckBox::clicked, this, [this, index] {
        dialog_.Notify(index, ControlNotice::Clicked);
        // Re-shows the state the dialog now holds, which overrides the toggle Qt made on the
        // click.
        ControlChanged(index);
        AfterUserAction();
      });
      return box;
    }
    case ControlType::RadioButton: {
      auto* radio = new QRadioButton(this);
      // Radio exclusivity is left to the dialog. Qt does not uncheck siblings, and each radio
      // shows only the value its record holds.
      radio->setAutoExclusive(false);
      connect(radio, &QRadioButton::clicked, this, [this, index] {
        dialog_.Notify(index, ControlNotice::Clicked);
        ControlChanged(index);
        AfterUserAction();
      });
      return radio;
    }
    case ControlType::List: {
      auto* view = new QListView(this);
      auto* model = new DialogListModel(dialog_, index, view);
      view->setModel(model);
      view->setItemDelegate(new ColumnDelegate(dialog_, index, view));
      view->setUniformItemSizes(true);
      view->setEditTriggers(QAbstractItemView::NoEditTriggers);
      connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
              [this, index, model](const QModelIndex& current) {
                if (updating_ || !current.isValid()) return;
                dialog_.UserSelect(index, model->first() + current.row());
                AfterUserAction();
              });
      connect(view, &QListView::doubleClicked, this, [this, index] {
        dialog_.Notify(index, ControlNotice::DoubleClicked);
        AfterUserAction();
      });
      return view;
    }
    case ControlType::DropDownList: {
      auto* combo = new QComboBox(this);
      // The combo is filled with all items from 0 by ItemsChanged, so the activated index is the
      // item number itself.
      connect(combo, &QComboBox::activated, this, [this, index](int item) {
        dialog_.UserSelect(index, item);
        AfterUserAction();
      });
      return combo;
    }
    case ControlType::GroupBox:
      return new QGroupBox(this);
    case ControlType::Icon: {
      auto* icon = new QLabel(this);
      icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
      return icon;
    }
    case ControlType::HorizontalRule:
    case ControlType::VerticalRule: {
      auto* rule = new QFrame(this);
      rule->setFrameStyle((r.type == ControlType::HorizontalRule ? QFrame::HLine : QFrame::VLine) |
                          QFrame::Sunken);
      return rule;
    }
    case ControlType::Custom: {
      auto* custom = new QLabel(this);
      custom->setFrameStyle(QFrame::Box | QFrame::Plain);
      custom->setWordWrap(true);
      custom->setTextFormat(Qt::PlainText);
      // A custom control may take keys and clicks of its own (a key capture).
      custom->setFocusPolicy(Qt::StrongFocus);
      return custom;
    }
    default:
      return nullptr;
  }
}

void DialogForm::Place(int index, QWidget* widget) {
  DialogUnitRect u = ControlUnitRect(dialog_.control(index));
  // For example, u.x 10 with unitX_ 175 puts the widget at x = 17. Sizes are at least 2 px, so no
  // control collapses to nothing.
  int x = u.x * unitX_ / 100, y = u.y * unitY_ / 100;
  int w = std::max(2, u.width * unitX_ / 100), h = std::max(2, u.height * unitY_ / 100);
  // A single-row field is at least as tall as the widget needs for its font.
  if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget) ||
      qobject_cast<QPushButton*>(widget)) {
    h = std::max(h, widget->sizeHint().height());
  }
  widget->setGeometry(x, y, w, h);
}

void DialogForm::ControlChanged(int index) {
  QWidget* w = widgets_[static_cast<size_t>(index)];
  if (w == nullptr) return;
  // Set for the whole update, so signals raised by the setters below are not echoed to the dialog.
  updating_ = true;
  const ControlRecord& r = dialog_.control(index);
  QString text = FromUtf8(dialog_.controlText(index));
  QString display = FromUtf8(dialog_.DisplayText(index));
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    // Sets the text only when it differs, so the cursor and selection are kept when nothing
    // changed.
    if (edit->text() != text) edit->setText(text);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
    if (plain->toPlainText() != text) plain->setPlainText(text);
  } else if (auto* button = qobject_cast<QPushButton*>(w)) {
    button->setText(display);
    button->setDefault(r.flags & control_flag::kDefault);
  } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
    box->setText(display);
    box->setChecked(r.value != 0);
  } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
    radio->setText(display);
    radio->setChecked(r.value != 0);
  } else if (auto* list = qobject_cast<QListView*>(w)) {
    auto* model = static_cast<DialogListModel*>(list->model());
    // Converts the dialog's selected item into a row of the shown range. For example, value 12
    // with first 10 gives row 2. An item outside the range, or a negative value, clears the
    // selection instead.
    int row = r.value - model->first();
    if (r.value >= 0 && row >= 0 && row < model->rowCount({})) {
      QModelIndex at = model->index(row);
      list->setCurrentIndex(at);
      list->scrollTo(at);
    } else {
      list->clearSelection();
    }
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    if (combo->count() == 0) ItemsChanged(index);
    // ItemsChanged clears updating_ on its way out, so it is set again before setCurrentIndex.
    updating_ = true;
    combo->setCurrentIndex(r.value);
  } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
    group->setTitle(display);
  } else if (auto* label = qobject_cast<QLabel*>(w)) {
    if (r.type == ControlType::Custom) {
      // The callback draws a custom control by giving it a text (the progress box's bar).
      if (label->text() != text) label->setText(text);
    } else if (r.type != ControlType::Icon) {
      // A label with a mnemonic shows it underlined.
      label->setTextFormat(Qt::PlainText);
      // A control with a mnemonic shows the display text, and any other control shows its plain
      // control text.
      label->setText(dialog_.mnemonic(index) >= 0 ? display : text);
    }
  }
  // Enabling and visibility are applied to every kind of widget, after its contents.
  w->setEnabled(dialog_.enabled(index));
  w->setVisible(dialog_.shown(index));
  updating_ = false;
}

void DialogForm::ItemsChanged(int index) {
  QWidget* w = widgets_[static_cast<size_t>(index)];
  updating_ = true;
  if (auto* list = qobject_cast<QListView*>(w)) {
    // For a list, a model reset is all it takes, because the rows are read lazily. A combo box
    // holds copies, so it is cleared and refilled with every item.
    static_cast<DialogListModel*>(list->model())->Reset();
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    combo->clear();
    int32_t count = dialog_.ItemCount(index);
    for (int32_t i = 0; i < count; ++i) combo->addItem(FromUtf8(dialog_.ItemText(index, i)));
  }
  updating_ = false;
  // Re-applies the current selection to the new items.
  ControlChanged(index);
}

void DialogForm::TitleChanged() {
  setWindowTitle(FromUtf8(dialog_.title()));
}

void DialogForm::FocusControl(int index) {
  if (QWidget* w = widgets_[static_cast<size_t>(index)]) w->setFocus();
}

void DialogForm::SelectText(int index) {
  if (auto* edit = qobject_cast<QLineEdit*>(widgets_[static_cast<size_t>(index)]))
    edit->selectAll();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(widgets_[static_cast<size_t>(index)])) {
    plain->selectAll();
  }
}

void DialogForm::RunModal() {
  dialog_.Open();
  idle_.start();
  // Open may already end the dialog, in which case the window is never shown.
  if (!dialog_.ended()) exec();
  idle_.stop();
}

void DialogForm::reject() {
  // Escape and the close box only tell the dialog. The window closes through AfterUserAction, and
  // only if the dialog has ended.
  dialog_.Escape();
  AfterUserAction();
}

void DialogForm::AfterUserAction() {
  // The visibility check keeps done() from being called before exec has shown the window or after
  // it has closed.
  if (dialog_.ended() && isVisible()) done(dialog_.result());
}

void DialogForm::keyPressEvent(QKeyEvent* event) {
  const TranslatedKey code = TranslateKeyEvent(*event);
  // Only keys the dialog takes are consumed. Others get QDialog's default handling.
  if (code.keyCode != 0 && dialog_.KeyPressed(code.keyCode)) {
    AfterUserAction();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool DialogForm::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  auto at = std::find(widgets_.begin(), widgets_.end(), widget);
  // Events for widgets that are not controls, such as a widget's inner parts, pass through
  // untouched.
  if (at == widgets_.end()) return QDialog::eventFilter(watched, event);
  int index = static_cast<int>(at - widgets_.begin());
  if (event->type() == QEvent::FocusOut && dialog_.control(index).type == ControlType::Edit) {
    // Reports that an edit field lost the focus. The event is not consumed.
    dialog_.EditFieldLeft(index);
  } else if (event->type() == QEvent::KeyPress) {
    // A key with a key code of its own (not plain typing) goes to the dialog first: some
    // dialogs act on the program's command keys.
    const TranslatedKey code = TranslateKeyEvent(*static_cast<QKeyEvent*>(event));
    if (code.keyCode != 0 && dialog_.KeyPressed(code.keyCode)) {
      AfterUserAction();
      // Returning true stops a key the dialog took from also reaching the widget.
      return true;
    }
    auto* edit = qobject_cast<QLineEdit*>(widget);
    int key = static_cast<QKeyEvent*>(event)->key();
    if (edit && (key == Qt::Key_Up || key == Qt::Key_Down)) {
      // Up and Down recall the texts typed into edit fields before.
      std::string text = ProgramEditHistory().Recall(ToUtf8(edit->text()), key == Qt::Key_Up);
      edit->setText(FromUtf8(text));
      edit->selectAll();
      dialog_.UserSetText(index, text);
      AfterUserAction();
      return true;
    }
  } else if (event->type() == QEvent::MouseButtonDblClick &&
             dialog_.control(index).type == ControlType::RadioButton) {
    dialog_.Notify(index, ControlNotice::DoubleClicked);
    AfterUserAction();
    // A double click on a radio button is consumed, so Qt's own click handling never sees it.
    return true;
  } else if ((event->type() == QEvent::MouseButtonPress ||
              event->type() == QEvent::MouseButtonDblClick) &&
             dialog_.control(index).type == ControlType::Custom) {
    // A click as a key code first, for a custom control that takes clicks as keys.
    const uint32_t code = TranslateMouseEvent(*static_cast<QMouseEvent*>(event),
                                              event->type() == QEvent::MouseButtonDblClick);
    if (code != 0 && dialog_.KeyPressed(code)) {
      AfterUserAction();
      return true;
    }
  } else if (event->type() == QEvent::MouseButtonRelease &&
             dialog_.control(index).type == ControlType::Custom) {
    // The release is reported as a click but not consumed, so the custom label still gets it.
    dialog_.Notify(index, ControlNotice::Clicked);
    AfterUserAction();
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace codalith
