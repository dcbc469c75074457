/*
 * Builds a modeless box whose Cancel button goes to the overridden reject, which only sets a flag.
 * The polling operation reads cancelled and ends the box itself, while Update refreshes the text
 * and the bar.
 */
#include "ui/progress_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace codalith {

ProgressBox::ProgressBox(QWidget* owner, const QString& title) : QDialog(owner) {
  setObjectName("progress");
  setWindowTitle(title);
  setModal(false);
  text_ = new QLabel(this);
  text_->setTextFormat(Qt::PlainText);
  text_->setMinimumWidth(fontMetrics().averageCharWidth() * 50);
  bar_ = new QProgressBar(this);
  bar_->setRange(0, 100);
  bar_->setValue(0);
  bar_->setVisible(false);  // until the operation reports a first percentage
  cancel_ = new QPushButton(tr("Cancel"), this);
  cancel_->setAutoDefault(false);
  connect(cancel_, &QPushButton::clicked, this, &ProgressBox::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cancel_);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  layout->addWidget(bar_);
  layout->addLayout(buttons);
}

void ProgressBox::Update(const QString& text, int percent) {
  if (text_->text() != text) text_->setText(text);
  // A negative percent leaves the bar and its visibility as they are. Any other percent is
  // clamped, so 150 shows as 100.
  if (percent >= 0) {
    bar_->setVisible(true);
    bar_->setValue(qBound(0, percent, 100));
  }
}

void ProgressBox::reject() {
  // QDialog::reject is not called, so the box stays open.
  cancelled_ = true;
}

}  // namespace codalith
