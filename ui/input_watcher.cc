#include "ui/input_watcher.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>

#include "base/message_queue.h"
#include "ui/key_translation.h"

namespace codalith {

InputWatcher::InputWatcher(MessageQueue& queue)
    : queue_(queue), active_(QGuiApplication::applicationState() == Qt::ApplicationActive) {
  qApp->installEventFilter(this);
  connect(qApp, &QGuiApplication::applicationStateChanged, this,
          &InputWatcher::OnApplicationStateChanged);
}

InputWatcher::~InputWatcher() {
  if (qApp) qApp->removeEventFilter(this);
}

bool InputWatcher::eventFilter(QObject* watched, QEvent* event) {
  if (!watched->isWindowType()) return false;
  CoreMessage m;
  switch (event->type()) {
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
