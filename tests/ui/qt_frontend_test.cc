#include "ui/qt_frontend.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>
#include <thread>

#include "app/display_options.h"
#include "base/alerts.h"
#include "base/dialog.h"
#include "base/message_queue.h"
#include "base/progress_box.h"
#include "tests/ui/qt_test_app.h"
#include "ui/dialog_form.h"
#include "ui/frame_window.h"
#include "ui/status_bar_widget.h"

namespace codalith {
namespace {

class QtFrontendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(frontend.CreateFrame({100, 80, 600, 480}, FrameShow::Normal));
    frontend.Pump(0);
    queue.Clear();
  }

  // Removes and returns the messages of one kind, in order.
  std::vector<CoreMessage> TakeAll(MessageKind kind) {
    std::vector<CoreMessage> out;
    while (auto m = queue.TakeIf([kind](const CoreMessage& c) { return c.kind == kind; }))
      out.push_back(std::move(*m));
    return out;
  }

  // Delivers an event the way the window system does: to the frame's window, which routes
  // it to the focus widget and on up to the frame.
  void SendToFrameWindow(QEvent* event) {
    QWindow* window = frontend.frame()->windowHandle();
    ASSERT_NE(window, nullptr);
    QCoreApplication::sendEvent(window, event);
  }

  MessageQueue queue;
  QtFrontend frontend{queue};
};

// The status bar follows display option bit 2 whenever the windows are refreshed.
TEST_F(QtFrontendTest, TheStatusBarFollowsItsDisplayOption) {
  QStatusBar* bar = frontend.frame()->statusBar();
  CurrentDisplayOptions().word &= ~display::kStatusBar;
  frontend.RefreshWindows();
  EXPECT_TRUE(bar->isHidden());
  CurrentDisplayOptions().word |= display::kStatusBar;
  frontend.RefreshWindows();
  EXPECT_FALSE(bar->isHidden());
  ResetDisplayOptions();
}

TEST_F(QtFrontendTest, FrameIsEdframeWithClientAreaAndStatusBar) {
  FrameWindow* frame = frontend.frame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->objectName(), "edframe");
  EXPECT_EQ(frame->windowTitle(), "Codalith");
  EXPECT_NE(qobject_cast<QMdiArea*>(frame->centralWidget()), nullptr);
  EXPECT_TRUE(frame->isVisible());

  frontend.SetTitle("Codalith - demo");
  EXPECT_EQ(frame->windowTitle(), "Codalith - demo");
  auto* bar = qobject_cast<StatusBarWidget*>(frame->statusBar());
  ASSERT_NE(bar, nullptr);
  frontend.SetStatusText("3 files searched");
  EXPECT_EQ(bar->shownMessage(), "3 files searched");
  frontend.SetStatusText("");
  EXPECT_EQ(bar->shownMessage(), "");

  frontend.DestroyFrame();
  EXPECT_EQ(frontend.frame(), nullptr);
  EXPECT_EQ(frontend.FrameShowState(), FrameShow::Normal);  // queries stay safe without it
  frontend.SetStatusText("no frame");
  frontend.RefreshWindows();
}

TEST_F(QtFrontendTest, CloseButtonAsksTheCoreAndLeavesFrameOpen) {
  EXPECT_FALSE(frontend.frame()->close());
  EXPECT_TRUE(frontend.frame()->isVisible());
  EXPECT_EQ(TakeAll(MessageKind::Close).size(), 1u);
}

TEST_F(QtFrontendTest, KeyPressPostsKeyCodeToTheFrame) {
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char* text;
    uint32_t code;
  } cases[] = {
      {Qt::Key_A, Qt::NoModifier, "a", 0x61},
      {Qt::Key_S, Qt::ControlModifier, "\x13", 0x453},
      {Qt::Key_Escape, Qt::NoModifier, "\x1b", 0x1B},
      {Qt::Key_Up, Qt::ShiftModifier, "", 0x8326},
      {Qt::Key_F5, Qt::NoModifier, "", 0x1074},
      {Qt::Key_Tab, Qt::NoModifier, "\t", 0x09},  // not taken by focus navigation
  };
  for (const auto& c : cases) {
    QKeyEvent press(QEvent::KeyPress, c.key, c.mods, QString::fromLatin1(c.text));
    SendToFrameWindow(&press);
    auto keys = TakeAll(MessageKind::Key);
    ASSERT_EQ(keys.size(), 1u) << std::hex << c.code;
    EXPECT_EQ(keys[0].keyCode, c.code);
    EXPECT_EQ(keys[0].window, kNoWindow);
  }
  // A lone modifier is no key.
  QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
  SendToFrameWindow(&shift);
  EXPECT_TRUE(TakeAll(MessageKind::Key).empty());
}

TEST_F(QtFrontendTest, MouseInputBecomesOneMessagePerEvent) {
  QWidget* client = frontend.frame()->centralWidget();
  QPointF inside = client->mapTo(frontend.frame(), QPointF(client->rect().center()));
  QPointF global = frontend.frame()->mapToGlobal(inside);
  QMouseEvent press(QEvent::MouseButtonPress, inside, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  SendToFrameWindow(&press);
  QMouseEvent release(QEvent::MouseButtonRelease, inside, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  SendToFrameWindow(&release);
  QMouseEvent move(QEvent::MouseMove, inside + QPointF(5, 5), global + QPointF(5, 5), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  SendToFrameWindow(&move);
  EXPECT_EQ(TakeAll(MessageKind::MouseButton).size(), 1u);
  EXPECT_EQ(TakeAll(MessageKind::MouseMove).size(), 1u);
}

TEST_F(QtFrontendTest, ActivationChangesPostActivateOnce) {
  // The offscreen platform keeps the program active whatever its windows do, so the state
  // changes are announced the way the platform layer would announce them.
  ASSERT_TRUE(frontend.IsActive());
  Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
  Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationHidden);  // still not active
  Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
  auto activates = TakeAll(MessageKind::Activate);
  ASSERT_EQ(activates.size(), 2u);
  EXPECT_EQ(activates[0].argument, 0u);
  EXPECT_EQ(activates[1].argument, 1u);
}

TEST_F(QtFrontendTest, FrameKeepsItsNormalRectangleWhileMaximized) {
  const FrameRect normal{100, 80, 600, 480};
  EXPECT_EQ(frontend.FrameNormalRect(), normal);
  EXPECT_EQ(frontend.FrameShowState(), FrameShow::Normal);
  frontend.frame()->showMaximized();
  frontend.Pump(0);
  EXPECT_EQ(frontend.FrameShowState(), FrameShow::Maximized);
  EXPECT_EQ(frontend.FrameNormalRect(), normal);
  frontend.frame()->showMinimized();
  frontend.Pump(0);
  EXPECT_EQ(frontend.FrameShowState(), FrameShow::Minimized);
  EXPECT_EQ(frontend.FrameNormalRect(), normal);
}

// A saved rectangle taller and wider than the screen (another monitor's) opens inside the
// screen's available area, so that the status bar is not below its edge.
TEST_F(QtFrontendTest, AFrameLargerThanTheScreenOpensInsideIt) {
  frontend.DestroyFrame();
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_TRUE(
      frontend.CreateFrame({-50, 40, area.width() + 300, area.height() + 500}, FrameShow::Normal));
  const FrameRect r = frontend.FrameNormalRect();
  // The window system may add its frame around the client rectangle: the size must fit and
  // the top left corner lie on the screen.
  EXPECT_GE(r.left, area.left());
  EXPECT_GE(r.top, area.top());
  EXPECT_LE(r.right - r.left, area.width());
  EXPECT_LE(r.bottom - r.top, area.height());
}

TEST_F(QtFrontendTest, PumpReturnsWithoutWaitingOrWhenWoken) {
  frontend.Pump(0);
  frontend.Pump(20);  // nothing arrives: the timer ends the wait
  EXPECT_TRUE(queue.Empty());

  // A message posted from another thread while the pump waits ends the wait. The wait has no
  // limit here, so a lost wake-up shows as a hung test rather than a slow one.
  std::thread poster;
  QTimer::singleShot(0, [&] {
    poster = std::thread([&] {
      CoreMessage m;
      m.kind = MessageKind::Execute;
      m.text = "[RUNCMD(Save)]";
      queue.Post(std::move(m));
    });
  });
  while (queue.Empty()) frontend.Pump(-1);
  poster.join();
  auto executes = TakeAll(MessageKind::Execute);
  ASSERT_EQ(executes.size(), 1u);
  EXPECT_EQ(executes[0].text, "[RUNCMD(Save)]");

  // A wake-up with no message, from another thread, also ends the wait.
  std::thread waker;
  QTimer::singleShot(0, [&] { waker = std::thread([&] { frontend.Wake(); }); });
  frontend.Pump(-1);
  waker.join();
}

TEST_F(QtFrontendTest, PumpFreesObjectsReleasedWithDeleteLater) {
  QPointer<QObject> object = new QObject;
  object->deleteLater();
  frontend.Pump(0);
  EXPECT_TRUE(object.isNull());
}

// Runs `answer` on the message box as soon as it is up.
void AnswerNextBox(std::function<void(QMessageBox&)> answer) {
  QTimer::singleShot(0, [answer] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    answer(*box);
  });
}

TEST_F(QtFrontendTest, AlertReturnsTheButtonPressed) {
  const struct {
    AlertKind kind;
    bool defaultNo;
    QMessageBox::Icon icon;
    QMessageBox::StandardButton defaultButton;
    QMessageBox::StandardButton press;
    AlertButton result;
  } cases[] = {
      {AlertKind::OkCancel, false, QMessageBox::Question, QMessageBox::Ok, QMessageBox::Cancel,
       AlertButton::Cancel},
      {AlertKind::Info, false, QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok,
       AlertButton::Ok},
      {AlertKind::YesNo, false, QMessageBox::Question, QMessageBox::Yes, QMessageBox::No,
       AlertButton::No},
      {AlertKind::YesNo, true, QMessageBox::Question, QMessageBox::No, QMessageBox::Yes,
       AlertButton::Yes},
      {AlertKind::YesNoCancel, false, QMessageBox::Question, QMessageBox::Yes, QMessageBox::Cancel,
       AlertButton::Cancel},
      {AlertKind::Error, false, QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok,
       AlertButton::Ok},
      {AlertKind::YesNoStop, false, QMessageBox::Critical, QMessageBox::Yes, QMessageBox::No,
       AlertButton::No},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    AnswerNextBox([&c](QMessageBox& box) {
      EXPECT_EQ(box.windowTitle(), "Codalith");
      EXPECT_EQ(box.text(), "Link <none> to \"a.c\"?");
      EXPECT_EQ(box.textFormat(), Qt::PlainText);
      EXPECT_EQ(box.icon(), c.icon);
      EXPECT_EQ(box.standardButton(box.defaultButton()), c.defaultButton);
      box.button(c.press)->click();
    });
    AlertRequest request;
    request.kind = c.kind;
    request.text = "Link <none> to \"a.c\"?";
    request.defaultNo = c.defaultNo;
    EXPECT_EQ(frontend.ShowAlert(request), c.result);
    // The nested loop that ran the box counts as something happening for InputPending.
    EXPECT_EQ(TakeAll(MessageKind::Paint).size(), 1u);
  }
}

TEST_F(QtFrontendTest, AlertClosedWithoutAButtonGivesTheCautiousAnswer) {
  AnswerNextBox([](QMessageBox& box) { box.reject(); });
  AlertRequest request;
  request.kind = AlertKind::YesNoCancel;
  request.text = "Save changes?";
  EXPECT_EQ(frontend.ShowAlert(request), AlertButton::Cancel);
}

TEST_F(QtFrontendTest, PromptReturnsTypedTextOrNothingWhenCancelled) {
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<DialogForm*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Create Header File Project");
    EXPECT_EQ(dialog->findChild<QLabel*>()->text(), "New name for common header project #1:");
    auto* edit = dialog->findChild<QLineEdit*>();
    EXPECT_EQ(edit->text(), "WinSDK");
    EXPECT_EQ(edit->maxLength(), 254);
    edit->setText(QString::fromUtf8("Sdk \xc3\xa9"));
    emit edit->textEdited(edit->text());
    dialog->dialog().PressDefault();
    dialog->done(dialog->dialog().result());
  });
  EXPECT_EQ(frontend.Prompt("Create Header File Project",
                            "New name for common header project #1:", "WinSDK"),
            std::optional<std::string>("Sdk \xc3\xa9"));
  EXPECT_EQ(TakeAll(MessageKind::Paint).size(), 1u);

  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<DialogForm*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Codalith");
    dialog->reject();
  });
  EXPECT_EQ(frontend.Prompt("", "Name:", "x"), std::nullopt);
  EXPECT_EQ(TakeAll(MessageKind::Paint).size(), 1u);
}

TEST_F(QtFrontendTest, ProgressBoxIsADialogFormWhoseCancelIsSeenByTheNextTick) {
  SetFrontend(&frontend);
  frontend.ProgressBegin("Searching");
  ProgressBox* box = CurrentProgressBox();
  ASSERT_NE(box, nullptr);
  DialogForm* form = frontend.modelessForm(box->dialog());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowTitle(), "Searching");
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(frontend.ProgressTick("file 1 of 3", 50));
  auto* text = qobject_cast<QLabel*>(form->controlWidget(box->dialog().IndexOf(kProgressTextId)));
  auto* bar = qobject_cast<QLabel*>(form->controlWidget(box->dialog().IndexOf(kProgressBarId)));
  ASSERT_NE(text, nullptr);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(text->text(), "file 1 of 3");
  EXPECT_EQ(bar->text(), QString::fromUtf8(ProgressBarText(50)));

  // Cancel marks the box; it stays, and every later tick reports the cancellation.
  auto* cancel = qobject_cast<QPushButton*>(form->controlWidget(box->dialog().IndexOf(kCancelId)));
  ASSERT_NE(cancel, nullptr);
  cancel->click();
  EXPECT_FALSE(frontend.ProgressTick("file 2 of 3", 66));
  EXPECT_EQ(CurrentProgressBox(), box);
  EXPECT_TRUE(form->isVisible());
  frontend.ProgressEnd();
  EXPECT_EQ(CurrentProgressBox(), nullptr);
  EXPECT_TRUE(frontend.ProgressTick("no box", 0));  // the cancellation is forgotten

  // Closing the box from the window manager is a Cancel as well, and does not close it.
  frontend.ProgressBegin("");
  box = CurrentProgressBox();
  form = frontend.modelessForm(box->dialog());
  EXPECT_EQ(form->windowTitle(), "Codalith");
  form->close();
  EXPECT_FALSE(frontend.ProgressTick("working", 10));
  EXPECT_TRUE(form->isVisible());
  frontend.ProgressEnd();
  SetFrontend(nullptr);
}

TEST_F(QtFrontendTest, ClipboardCarriesUtf8Text) {
  frontend.SetClipboardText("int caf\xc3\xa9 = 1;\n");
  EXPECT_EQ(frontend.ClipboardText(), "int caf\xc3\xa9 = 1;\n");
}

}  // namespace
}  // namespace codalith
