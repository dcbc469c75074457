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
//
// It also follows the Ctrl key for commands that cycle while it is held: each time Ctrl goes
// down starts a new hold, and so does any other key pressed meanwhile but Tab and Shift.
// Ctrl+Tab and Ctrl+Shift+Tab in a document window go to the core as keys at once: the
// document area would otherwise take them for its own window switching.

#include <QObject>

namespace codalith {

class MessageQueue;

class InputWatcher final : public QObject {
  Q_OBJECT

 public:
  // Needs a QGuiApplication. Installs itself on it; uninstalls when destroyed.
  explicit InputWatcher(MessageQueue& queue);
  ~InputWatcher() override;

  // The present hold of the Ctrl key (Frontend::CtrlHold): 0 while it is up.
  uint64_t ctrlHold() const { return ctrlDown_ ? ctrlHold_ : 0; }
  // Puts the filter in front of the application's other filters again (the last installed
  // runs first): the document area installs its own when it shows windows.
  void Reinstall();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnApplicationStateChanged(Qt::ApplicationState state);

  MessageQueue& queue_;
  bool active_;
  bool ctrlDown_ = false;
  uint64_t ctrlHold_ = 0;
};

}  // namespace codalith
