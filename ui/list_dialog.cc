/*
 * Builds a modal chooser from UTF-8 rows and button labels. Each button and each row activation
 * goes through Press, which records the button's index and accepts, so the caller reads
 * pressedButton and selectedRow after exec.
 */
#include "ui/list_dialog.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace codalith {

ListDialog::ListDialog(QWidget* owner, const QString& title, const std::vector<std::string>& rows,
                       const std::vector<std::string>& buttons, int initialRow)
    : QDialog(owner), list_(new QListWidget(this)) {
  setObjectName("listDialog");
  setWindowTitle(title.isEmpty() ? QStringLiteral("Codalith") : title);
  // Rows are source lines and descriptions: a fixed font keeps their columns.
  list_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  list_->setUniformItemSizes(true);
  for (const std::string& row : rows)
    list_->addItem(QString::fromUtf8(row.data(), static_cast<qsizetype>(row.size())));
  // An out-of-range initialRow is clamped: 7 with three rows selects row 2, and -1 selects row 0.
  // With no rows, nothing is current.
  if (!rows.empty())
    list_->setCurrentRow(std::clamp(initialRow, 0, static_cast<int>(rows.size()) - 1));
  auto* box = new QDialogButtonBox(this);
  for (size_t i = 0; i < buttons.size(); ++i) {
    auto* b = box->addButton(QString::fromStdString(buttons[i]), QDialogButtonBox::ActionRole);
    // Only the first button, as the default, answers Enter.
    b->setAutoDefault(false);
    if (i == 0) b->setDefault(true);
    connect(b, &QPushButton::clicked, this, [this, i] { Press(static_cast<int>(i)); });
  }
  // With no buttons, activating a row does nothing, so pressed_ keeps -1.
  if (!buttons.empty()) connect(list_, &QListWidget::itemActivated, this, [this] { Press(0); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addWidget(box);
  resize(640, 360);
}

int ListDialog::selectedRow() const {
  return list_->currentRow();
}

void ListDialog::Press(int button) {
  pressed_ = button;
  accept();
}

}  // namespace codalith
