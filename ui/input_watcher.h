#pragma once
// Reports user input that is not a keystroke to the core: every mouse button press and mouse
// move in any window of the program, and the program becoming active or inactive. The core's
// main loop uses them for its input times and InputPending treats them as pending input.
//
// It watches as an application-wide event filter and counts only the events that reach a
// top-level window (QWindow), so that each platform event yields exactly one message even
// though Qt passes it on from widget to parent. These messages name no document window (window
// 0); a move carries the buttons held, as every MouseMove message does, because the core ends a
// mouse selection at a move without the left button.

#include <QObject>

namespace codalith {

class MessageQueue;

class InputWatcher final : public QObject {
  Q_OBJECT

 public:
  // Needs a QGuiApplication. Installs itself on it; uninstalls when destroyed.
  explicit InputWatcher(MessageQueue& queue);
  ~InputWatcher() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnApplicationStateChanged(Qt::ApplicationState state);

  MessageQueue& queue_;
  bool active_;
};

}  // namespace codalith
