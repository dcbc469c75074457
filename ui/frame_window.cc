#include "ui/frame_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QStatusBar>

#include "base/message_queue.h"
#include "ui/key_translation.h"
#include "ui/status_bar_widget.h"

namespace codalith {

FrameWindow::FrameWindow(MessageQueue& queue) : queue_(queue) {
  setObjectName("edframe");
  setWindowTitle("Codalith");
  clientArea_ = new QMdiArea(this);
  clientArea_->setObjectName("client");
  // The client area must not take the keyboard focus: with no document window focused, keys
  // belong to the frame (its key table), and the area's own scrolling keys would eat them.
  clientArea_->setFocusPolicy(Qt::NoFocus);
  setCentralWidget(clientArea_);
  setStatusBar(new StatusBarWidget(this));
}

FrameWindow::~FrameWindow() = default;

bool FrameWindow::event(QEvent* e) {
  // Tab and Shift+Tab would otherwise move the focus between child widgets before the frame
  // sees them; they are ordinary keys of the key table.
  if (e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      keyPressEvent(key);
      return true;
    }
  }
  return QMainWindow::event(e);
}

void FrameWindow::keyPressEvent(QKeyEvent* e) {
  TranslatedKey key = TranslateKeyEvent(*e);
  if (key.Empty()) {
    QMainWindow::keyPressEvent(e);
    return;
  }
  // A character without a key code (non-ASCII) travels as text with key code 0.
  CoreMessage m;
  m.kind = MessageKind::Key;
  m.keyCode = key.keyCode;
  m.text = std::move(key.text);
  m.window = kNoWindow;  // the frame
  queue_.Post(std::move(m));
  e->accept();
}

void FrameWindow::closeEvent(QCloseEvent* e) {
  // Only the core may end the session (it asks about modified files first).
  CoreMessage m;
  m.kind = MessageKind::Close;
  queue_.Post(std::move(m));
  e->ignore();
}

}  // namespace codalith
