#pragma once
// The frame window "edframe": the main window that holds the multiple-document client area
// and the status bar. It owns no feature logic: each user event it sees becomes a core
// message on the core's queue, and the core's main loop decides what happens. In particular
// the close button only asks (a Close message); the core ends the session and then destroys
// the frame through the front end.

#include <QMainWindow>

class QMdiArea;

namespace codalith {

class MessageQueue;

class FrameWindow final : public QMainWindow {
  Q_OBJECT

 public:
  explicit FrameWindow(MessageQueue& queue);
  ~FrameWindow() override;

  // The client area in which document windows live.
  QMdiArea* clientArea() const { return clientArea_; }

 protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  MessageQueue& queue_;
  QMdiArea* clientArea_;
};

}  // namespace codalith
