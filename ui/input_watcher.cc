#include "ui/input_watcher.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "base/message_queue.h"
#include "ui/document_view.h"
#include "ui/key_translation.h"

namespace codalith {

InputWatcher::InputWatcher(MessageQueue& queue)
    : queue_(queue), active_(QGuiApplication::applicationState() == Qt::ApplicationActive) {
  qApp->installEventFilter(this);
  connect(qApp, &QGuiApplication::applicationStateChanged, this,
          &InputWatcher::OnApplicationStateChanged);
}

void InputWatcher::Reinstall() {
  qApp->removeEventFilter(this);
  qApp->installEventFilter(this);
}

InputWatcher::~InputWatcher() {
  if (qApp) qApp->removeEventFilter(this);
}

bool InputWatcher::eventFilter(QObject* watched, QEvent* event) {
  if (!watched->isWindowType()) return false;
  CoreMessage m;
  switch (event->type()) {
    case QEvent::KeyPress: {
      const auto* key = static_cast<QKeyEvent*>(event);
      const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
      if (key->key() == Qt::Key_Control) {
        if (!ctrlDown_ && !key->isAutoRepeat()) ++ctrlHold_;
        ctrlDown_ = true;
      } else if (ctrlDown_ && !tab && key->key() != Qt::Key_Shift) {
        ++ctrlHold_;
      }
      if (tab && (key->modifiers() & Qt::ControlModifier) && !QApplication::activeModalWidget() &&
          qobject_cast<DocumentView*>(QApplication::focusWidget())) {
        TranslatedKey translated = TranslateKeyEvent(*key);
        if (translated.Empty()) return false;
        m.kind = MessageKind::Key;
        m.keyCode = translated.keyCode;
        queue_.Post(std::move(m));
        return true;
      }
      return false;
    }
    case QEvent::KeyRelease:
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Control &&
          !static_cast<QKeyEvent*>(event)->isAutoRepeat())
        ctrlDown_ = false;
      return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
      m.kind = MessageKind::MouseButton;
      break;
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseMove:
      // With the buttons held: a move without the left button ends a mouse selection, so a
      // move during a drag must say that the button is still down.
      m.kind = MessageKind::MouseMove;
      m.argument = MouseButtonBits(static_cast<QMouseEvent*>(event)->buttons());
      break;
    default:
      return false;
  }
  queue_.Post(std::move(m));
  return false;  // only watching: the event goes on as usual
}

void InputWatcher::OnApplicationStateChanged(Qt::ApplicationState state) {
  // Inactive, hidden and suspended all mean "not the active application"; report changes
  // between the two only, not every step between the inactive states.
  bool active = state == Qt::ApplicationActive;
  if (active == active_) return;
  active_ = active;
  CoreMessage m;
  m.kind = MessageKind::Activate;
  m.argument = active ? 1 : 0;
  queue_.Post(std::move(m));
}

}  // namespace codalith
