#include "ui/qt_frontend.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QThread>
#include <QTimer>

#include "app/display_options.h"
#include "base/alert_sound.h"
#include "base/command_numbers.h"
#include "base/key_code.h"
#include "base/message_queue.h"
#include "base/prompt_box.h"
#include "base/status_bar.h"
#include "buffers/file_buffer.h"
#include "ui/dialog_form.h"
#include "ui/frame_window.h"
#include "ui/input_watcher.h"
#include "ui/list_dialog.h"
#include "ui/qt_print_surface.h"
#include "ui/status_bar_widget.h"
#include "view/document_window.h"
#include "view/frame_placement.h"
#include "view/window_list.h"

namespace codalith {
namespace {

QString FromUtf8(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::string ToUtf8(const QString& s) {
  return s.toStdString();
}

struct AlertLook {
  QMessageBox::Icon icon;
  QMessageBox::StandardButtons buttons;
};

AlertLook LookOf(AlertKind kind) {
  switch (kind) {
    case AlertKind::OkCancel:
      return {QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel};
    case AlertKind::Info:
      return {QMessageBox::Information, QMessageBox::Ok};
    case AlertKind::YesNo:
      return {QMessageBox::Question, QMessageBox::Yes | QMessageBox::No};
    case AlertKind::YesNoCancel:
      return {QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel};
    case AlertKind::Error:
      return {QMessageBox::Warning, QMessageBox::Ok};
    case AlertKind::YesNoStop:
      return {QMessageBox::Critical, QMessageBox::Yes | QMessageBox::No};
  }
  return {QMessageBox::Information, QMessageBox::Ok};
}

QMessageBox::StandardButton ToQt(AlertButton b) {
  switch (b) {
    case AlertButton::Ok:
      return QMessageBox::Ok;
    case AlertButton::Cancel:
      return QMessageBox::Cancel;
    case AlertButton::Yes:
      return QMessageBox::Yes;
    case AlertButton::No:
      return QMessageBox::No;
  }
  return QMessageBox::Ok;
}

// The answer when the box went away without a button (closed by the window manager where
// Qt allowed it): the most cautious button the kind has, never a "yes".
AlertButton DismissedAnswer(AlertKind kind) {
  switch (kind) {
    case AlertKind::OkCancel:
    case AlertKind::YesNoCancel:
      return AlertButton::Cancel;
    case AlertKind::YesNo:
    case AlertKind::YesNoStop:
      return AlertButton::No;
    case AlertKind::Info:
    case AlertKind::Error:
      return AlertButton::Ok;
  }
  return AlertButton::Ok;
}

}  // namespace

QtFrontend::QtFrontend(MessageQueue& queue) : queue_(queue) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    qFatal("QtFrontend needs a QApplication created before it");
  dispatcher_ = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread());
  watcher_ = std::make_unique<InputWatcher>(queue_);
  queue_.SetWakeCallback([this] { Wake(); });
  textFont_ = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  metrics_ = std::make_unique<QtWindowMetrics>(textFont_);
}

QtFrontend::~QtFrontend() {
  queue_.SetWakeCallback(nullptr);
  modeless_.clear();
  frame_.reset();
  watcher_.reset();
}

QWidget* QtFrontend::DialogOwner() const {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (frame_) {
    // A window of ours that is active (a modeless dialog owned by the frame) owns the box,
    // so that the box comes up in front of it.
    if (QWidget* active = QApplication::activeWindow()) {
      for (QWidget* w = active; w; w = w->parentWidget())
        if (w == frame_.get()) return active;
    }
  }
  return frame_.get();
}

void QtFrontend::PostPaint() {
  CoreMessage m;
  m.kind = MessageKind::Paint;
  queue_.Post(std::move(m));
}

AlertButton QtFrontend::ShowAlert(const AlertRequest& request) {
  if (endingSession_.load()) return DismissedAnswer(request.kind);
  AlertLook look = LookOf(request.kind);
  QPointer<QMessageBox> box = new QMessageBox(look.icon, FromUtf8(request.caption),
                                              FromUtf8(request.text), look.buttons, DialogOwner());
  // The texts are the program's own messages, never markup ("<none>" must show as typed).
  box->setTextFormat(Qt::PlainText);
  box->setDefaultButton(ToQt(DefaultButton(request)));
  box->exec();
  AlertButton answer = DismissedAnswer(request.kind);
  if (box) {
    switch (box->standardButton(box->clickedButton())) {
      case QMessageBox::Ok:
        answer = AlertButton::Ok;
        break;
      case QMessageBox::Cancel:
        answer = AlertButton::Cancel;
        break;
      case QMessageBox::Yes:
        answer = AlertButton::Yes;
        break;
      case QMessageBox::No:
        answer = AlertButton::No;
        break;
      default:
        break;
    }
    delete box.data();
  }
  PostPaint();
  return answer;
}

std::optional<std::string> QtFrontend::Prompt(std::string_view title, std::string_view prompt,
                                              std::string_view initial) {
  if (endingSession_.load()) return std::nullopt;
  std::string text(initial);
  if (!AskStringTitled(*this, title, prompt, text)) return std::nullopt;
  return text;
}

ListChoice QtFrontend::ChooseFromList(std::string_view title, const std::vector<std::string>& rows,
                                      const std::vector<std::string>& buttons, int initialRow) {
  if (endingSession_.load()) return {};
  QPointer<ListDialog> dialog =
      new ListDialog(DialogOwner(), FromUtf8(title), rows, buttons, initialRow);
  dialog->exec();
  ListChoice choice;
  if (dialog) {
    choice.button = dialog->pressedButton();
    choice.row = dialog->selectedRow();
    delete dialog.data();
  }
  PostPaint();
  return choice;
}

void QtFrontend::RunModal(Dialog& dialog) {
  if (endingSession_.load()) return dialog.Abandon();
  DialogForm form(DialogOwner(), dialog);
  form.RunModal();
  PostPaint();
}

std::optional<std::string> QtFrontend::ChooseFont(std::string_view title,
                                                  const std::string& description, bool /*screen*/) {
  if (endingSession_.load()) return std::nullopt;
  QFont initial = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  if (!description.empty()) initial.fromString(FromUtf8(description));
  bool ok = false;
  // Printers take the same outline fonts as the screen here.
  QFont chosen = QFontDialog::getFont(&ok, initial, DialogOwner(), FromUtf8(title),
                                      QFontDialog::DontUseNativeDialog);
  PostPaint();
  if (!ok) return std::nullopt;
  return ToUtf8(chosen.toString());
}

std::optional<uint32_t> QtFrontend::ChooseColor(std::string_view title, uint32_t rgb) {
  if (endingSession_.load()) return std::nullopt;
  // The full chooser with sixteen custom colours, all white until the user sets them.
  static bool customColorsSet = false;
  if (!customColorsSet) {
    for (int i = 0; i < QColorDialog::customCount(); ++i)
      QColorDialog::setCustomColor(i, QColor(Qt::white));
    customColorsSet = true;
  }
  const QColor chosen = QColorDialog::getColor(QColor::fromRgb(rgb & 0xFFFFFFu), DialogOwner(),
                                               FromUtf8(title), QColorDialog::DontUseNativeDialog);
  PostPaint();
  if (!chosen.isValid()) return std::nullopt;
  return static_cast<uint32_t>(chosen.rgb() & 0xFFFFFFu);
}

std::optional<FileChooserAnswer> QtFrontend::ChooseFile(const FileChooserRequest& request) {
  if (endingSession_.load()) return std::nullopt;
  QPointer<QFileDialog> chooser = new QFileDialog(DialogOwner(), FromUtf8(request.title));
  chooser->setObjectName("fileChooser");
  // The program's own chooser: the same look everywhere, and no desktop portal to wait on.
  chooser->setOption(QFileDialog::DontUseNativeDialog);
  chooser->setOption(QFileDialog::ReadOnly, false);
  // The commands ask about replacing a file themselves, where they replace one.
  chooser->setOption(QFileDialog::DontConfirmOverwrite);
  const bool save = request.mode == FileChooserRequest::Mode::Save;
  chooser->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  chooser->setFileMode(request.mustExist || !save ? QFileDialog::ExistingFile
                                                  : QFileDialog::AnyFile);
  QStringList filters;
  for (const std::string& f : request.filters) filters << FromUtf8(f);
  chooser->setNameFilters(filters);
  if (request.filterIndex >= 0 && request.filterIndex < filters.size()) {
    chooser->selectNameFilter(filters[request.filterIndex]);
  }
  QFileInfo start(FromUtf8(request.path.empty() ? std::string(".") : request.path));
  chooser->setDirectory(start.isDir() ? start.absoluteFilePath() : start.absolutePath());
  if (!start.isDir() && !request.path.empty()) chooser->selectFile(start.fileName());
  const int result = chooser->exec();
  std::optional<FileChooserAnswer> answer;
  if (chooser) {
    if (result == QDialog::Accepted && !chooser->selectedFiles().isEmpty()) {
      answer = FileChooserAnswer{ToUtf8(chooser->selectedFiles().front()),
                                 static_cast<int>(filters.indexOf(chooser->selectedNameFilter()))};
      if (answer->filterIndex < 0) answer->filterIndex = 0;
    }
    delete chooser.data();
  }
  PostPaint();
  return answer;
}

void QtFrontend::ShowModeless(Dialog& dialog) {
  if (endingSession_.load()) return dialog.Abandon();
  auto form = std::make_unique<DialogForm>(DialogOwner(), dialog);
  dialog.Open();
  form->show();
  modeless_[&dialog] = std::move(form);
}

void QtFrontend::PumpModeless(Dialog& dialog, int ms) {
  if (endingSession_.load()) return dialog.Abandon();
  if (ms <= 0) {
    QCoreApplication::processEvents();
    return;
  }
  QElapsedTimer clock;
  clock.start();
  while (!dialog.ended() && clock.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents,
                                    ms - static_cast<int>(clock.elapsed()));
  }
}

void QtFrontend::CloseModeless(Dialog& dialog) {
  modeless_.erase(&dialog);
  PostPaint();
}

DialogForm* QtFrontend::modelessForm(Dialog& dialog) const {
  auto it = modeless_.find(&dialog);
  return it == modeless_.end() ? nullptr : it->second.get();
}

void QtFrontend::SetStatusText(std::string_view text) {
  // Messages normally come through the status bar record; a caller that writes here directly
  // (a macro's message) writes the record too.
  StatusBarState& s = StatusBar();
  if (s.messageLock == 0 && s.message != text) s.message.assign(text);
  SyncStatusBar();
}

void QtFrontend::SyncStatusBar() {
  if (!frame_) return;
  if (auto* bar = qobject_cast<StatusBarWidget*>(frame_->statusBar())) bar->Sync();
}

void QtFrontend::Beep(int sound) {
  // The desktop offers one beep for every tone.
  for (const SoundStep& step : SoundSteps(sound)) {
    if (step.pauseBeforeMs > 0) QThread::msleep(static_cast<unsigned long>(step.pauseBeforeMs));
    QApplication::beep();
  }
}

std::string QtFrontend::ClipboardText() {
  return ToUtf8(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
}

void QtFrontend::SetClipboardText(std::string_view text) {
  QGuiApplication::clipboard()->setText(FromUtf8(text), QClipboard::Clipboard);
}

void QtFrontend::AttachWindows(WindowList* windows) {
  if (windows_) windows_->SetMetrics(nullptr);
  windows_ = windows;
  if (windows_) windows_->SetMetrics(metrics_.get());
}

DocumentWindow* QtFrontend::CoreWindow(WindowId id) const {
  return windows_ ? windows_->Find(id) : nullptr;
}

void QtFrontend::RefreshWindows() {
  if (!frame_) return;
  // The display options decide which parts of the frame are shown.
  const bool statusBar = CurrentDisplayOptions().Has(display::kStatusBar);
  if (frame_->statusBar()->isHidden() == statusBar) frame_->statusBar()->setVisible(statusBar);
  SyncStatusBar();
  frame_->update();
  // Document windows draw only what the command changed; the other widgets are redrawn.
  for (QWidget* w : frame_->findChildren<QWidget*>()) {
    if (auto* view = qobject_cast<DocumentView*>(w))
      view->Refresh();
    else if (!qobject_cast<QScrollBar*>(w) || !qobject_cast<DocumentView*>(w->parentWidget()))
      w->update();
  }
  // Titles follow the buffers' names and modified state.
  for (auto& [id, sub] : subWindows_) {
    DocumentWindow* w = CoreWindow(id);
    if (!sub || !w || !w->buffer) continue;
    // A buffer that stands for something other than its file (a command's output) shows that.
    QString title =
        FromUtf8(w->buffer->displayName.empty() ? w->buffer->name : w->buffer->displayName);
    if (w->buffer->flags & kBufDirty) title += QStringLiteral(" *");
    if (sub->windowTitle() != title) sub->setWindowTitle(title);
  }
}

namespace {

// The close box of a document window asks the core (which may ask about saving) instead of
// closing the widget: the window becomes current, then "Close Window" runs.
class SubWindowCloseFilter final : public QObject {
 public:
  SubWindowCloseFilter(WindowId id, MessageQueue& queue, QObject* parent)
      : QObject(parent), id_(id), queue_(queue) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::Close) return false;
    e->ignore();
    CoreMessage focus{MessageKind::WindowFocus};
    focus.window = id_;
    queue_.Post(std::move(focus));
    CoreMessage close{MessageKind::Command};
    close.command = kCmdCloseWindow;
    queue_.Post(std::move(close));
    return true;
  }

 private:
  WindowId id_;
  MessageQueue& queue_;
};

}  // namespace

void QtFrontend::DocumentWindowOpened(WindowId id, std::string_view title) {
  if (!frame_ || !windows_) return;
  auto* view = new DocumentView(*windows_, id, queue_, *metrics_, textFont_);
  QMdiArea* area = frame_->clientArea();
  QMdiSubWindow* sub = area->addSubWindow(view);
  sub->setAttribute(Qt::WA_DeleteOnClose, false);
  sub->setWindowTitle(FromUtf8(title));
  sub->installEventFilter(new SubWindowCloseFilter(id, queue_, sub));
  subWindows_[id] = sub;
  // A restored window needs a size of its own: without one, restoring a maximized window (or
  // closing its maximized neighbour) leaves a title-bar strip. New windows step down and right
  // from the area's corner as cascading would place them.
  const QSize areaSize = area->viewport()->size();
  const int step = static_cast<int>(subWindows_.size() - 1) % 8 * 24;
  sub->setGeometry(step, step, std::max(areaSize.width() * 3 / 4, 320),
                   std::max(areaSize.height() * 3 / 4, 200));
  // The user's own maximize, minimize and restore clicks reach the core's record.
  QObject::connect(sub, &QMdiSubWindow::windowStateChanged, sub,
                   [this, id, area, sub](Qt::WindowStates, Qt::WindowStates now) {
                     // Only the active window's changes are the user's: the area restores a
                     // maximized window by itself when another one takes its place.
                     DocumentWindow* w = CoreWindow(id);
                     if (!w || applyingShow_ || area->activeSubWindow() != sub) return;
                     w->show = (now & Qt::WindowMinimized)   ? WindowShow::Minimized
                               : (now & Qt::WindowMaximized) ? WindowShow::Maximized
                                                             : WindowShow::Normal;
                   });
  const DocumentWindow* w = CoreWindow(id);
  DocumentWindowShown(id, w ? w->show : WindowShow::Maximized);
  view->setFocus();
  watcher_->Reinstall();
}

void QtFrontend::DocumentWindowActivated(WindowId id) {
  auto it = subWindows_.find(id);
  if (it == subWindows_.end() || !it->second || !frame_) return;
  const QScopedValueRollback<bool> applying(applyingShow_, true);
  if (frame_->clientArea()->activeSubWindow() != it->second)
    frame_->clientArea()->setActiveSubWindow(it->second);
  // A window the core keeps maximized is shown maximized when it comes to the front again.
  if (const DocumentWindow* w = CoreWindow(id)) DocumentWindowShown(id, w->show);
  if (QWidget* view = it->second->widget()) view->setFocus();
}

void QtFrontend::DocumentWindowShown(WindowId id, WindowShow show) {
  auto it = subWindows_.find(id);
  if (it == subWindows_.end() || !it->second) return;
  QMdiSubWindow* sub = it->second;
  const QScopedValueRollback<bool> applying(applyingShow_, true);
  switch (show) {
    case WindowShow::Maximized:
      if (!sub->isMaximized()) sub->showMaximized();
      break;
    case WindowShow::Minimized:
      if (!sub->isMinimized()) sub->showMinimized();
      break;
    case WindowShow::Normal:
      if (sub->isMaximized() || sub->isMinimized() || !sub->isVisible()) sub->showNormal();
      break;
  }
}

void QtFrontend::ArrangeDocumentWindows(WindowArrangement how,
                                        const std::vector<WindowId>& windows) {
  if (!frame_) return;
  const QScopedValueRollback<bool> applying(applyingShow_, true);
  QMdiArea* area = frame_->clientArea();
  std::vector<QMdiSubWindow*> subs;
  for (WindowId id : windows) {
    auto it = subWindows_.find(id);
    if (it == subWindows_.end() || !it->second) continue;
    it->second->showNormal();
    subs.push_back(it->second);
  }
  if (subs.empty()) return;
  QRect room = area->viewport()->rect();
  // Minimized windows keep a row at the bottom, as their icons do.
  bool icons = false;
  for (auto& [id, sub] : subWindows_)
    if (sub && sub->isMinimized()) icons = true;
  if (icons) room.setBottom(room.bottom() - QFontMetrics(area->font()).height() * 2);
  const int n = static_cast<int>(subs.size());
  if (how == WindowArrangement::Cascade) {
    const int step = QFontMetrics(area->font()).height() + 8;
    const QSize size(std::max(room.width() - step * (n - 1), room.width() / 2),
                     std::max(room.height() - step * (n - 1), room.height() / 2));
    // The current window ends up in front, at the last step.
    for (int i = 0; i < n; ++i) {
      QMdiSubWindow* sub = subs[static_cast<size_t>(n - 1 - i)];
      sub->setGeometry(QRect(QPoint(i * step, i * step), size));
      sub->raise();
    }
    return;
  }
  for (int i = 0; i < n; ++i) {
    QRect r;
    if (how == WindowArrangement::TileHorizontal) {
      const int top = room.top() + room.height() * i / n;
      r = QRect(room.left(), top, room.width(), room.top() + room.height() * (i + 1) / n - top);
    } else {
      const int left = room.left() + room.width() * i / n;
      r = QRect(left, room.top(), room.left() + room.width() * (i + 1) / n - left, room.height());
    }
    subs[static_cast<size_t>(i)]->setGeometry(r);
  }
}

std::unique_ptr<PrintSurface> QtFrontend::OpenPrintSurface(PrintRequest& request) {
  if (!request.pdfPath.empty()) return Frontend::OpenPrintSurface(request);
  std::unique_ptr<PrintSurface> surface = OpenPrinterSurface(request, DialogOwner());
  PostPaint();
  return surface;
}

uint32_t QtFrontend::HeldModifiers() const {
  const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
  uint32_t bits = 0;
  if (held & Qt::ShiftModifier) bits |= kKeyShift;
  if (held & Qt::ControlModifier) bits |= kKeyCtrl;
  if (held & Qt::AltModifier) bits |= kKeyAlt;
  return bits;
}

uint64_t QtFrontend::CtrlHold() const {
  return watcher_ ? watcher_->ctrlHold() : 0;
}

void QtFrontend::DocumentWindowClosed(WindowId id) {
  auto it = subWindows_.find(id);
  if (it == subWindows_.end()) return;
  QPointer<QMdiSubWindow> sub = it->second;
  subWindows_.erase(it);
  if (!sub) return;
  if (auto* view = qobject_cast<DocumentView*>(sub->widget())) {
    if (DocumentWindow* w = CoreWindow(view->windowId())) w->platformWindow = nullptr;
  }
  const QScopedValueRollback<bool> applying(applyingShow_, true);
  delete sub.data();
}

void QtFrontend::SetTitle(std::string_view title) {
  title_ = FromUtf8(title);
  if (frame_) frame_->setWindowTitle(title_);
}

bool QtFrontend::CreateFrame(const FrameRect& rect, FrameShow show) {
  if (!frame_) frame_ = std::make_unique<FrameWindow>(queue_);
  frame_->setWindowTitle(title_);
  // Rectangles are stored with exclusive right and bottom edges. An empty one (a damaged
  // setting) leaves the size to the window system rather than making an invisible frame.
  const QRect placed = PlaceFrame(rect);
  if (!placed.isEmpty()) frame_->setGeometry(placed);
  switch (show) {
    case FrameShow::Maximized:
      frame_->showMaximized();
      break;
    case FrameShow::Minimized:
      frame_->showMinimized();
      break;
    case FrameShow::Normal:
      frame_->showNormal();
      break;
  }
  return true;
}

QRect QtFrontend::PlaceFrame(const FrameRect& rect) const {
  QScreen* screen = QGuiApplication::primaryScreen();
  const FrameRect area =
      screen ? FrameRect{screen->availableGeometry().x(), screen->availableGeometry().y(),
                         screen->availableGeometry().x() + screen->availableGeometry().width(),
                         screen->availableGeometry().y() + screen->availableGeometry().height()}
             : FrameRect{};
  const FrameRect r = ClampFrameRect(rect, area);
  return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

FrameRect QtFrontend::FrameNormalRect() const {
  if (!frame_) return {};
  QRect g = frame_->normalGeometry();
  if (!g.isValid()) g = frame_->geometry();
  return {g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
}

FrameShow QtFrontend::FrameShowState() const {
  if (!frame_) return FrameShow::Normal;
  if (frame_->isMinimized()) return FrameShow::Minimized;
  if (frame_->isMaximized()) return FrameShow::Maximized;
  return FrameShow::Normal;
}

FrameRect QtFrontend::ScreenRect() const {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {0, 0, 1280, 1024};
  QRect g = screen->geometry();
  return {g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
}

void QtFrontend::DestroyFrame() {
  // The widgets go with the frame: the core's windows must not point at them any more.
  for (auto& [id, sub] : subWindows_)
    if (DocumentWindow* w = CoreWindow(id)) w->platformWindow = nullptr;
  subWindows_.clear();
  // Modeless forms are children of the frame: they go first, so that nothing deletes them twice.
  modeless_.clear();
  frame_.reset();
}

bool QtFrontend::IsActive() const {
  return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void QtFrontend::Pump(int waitMs) {
  // Objects released with deleteLater are freed only by an event loop at their level; the
  // program's own loop is no Qt loop, so it frees them here, once per pass.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  SyncStatusBar();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (waitMs != 0 && queue_.Empty() && !woken_.load()) {
    bool expired = false;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&expired] { expired = true; });
    if (waitMs > 0) timer.start(waitMs);
    // Each round waits for at least one event and handles what arrived; events that make no
    // core message (a repaint, a timer of Qt's own) just lead to the next round.
    while (!expired && queue_.Empty() && !woken_.load())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  woken_.store(false);
}

void QtFrontend::EndSessionRequested() {
  endingSession_.store(true);
  // Runs inside whatever loop the main thread is in, the nested loop of a modal box included.
  QMetaObject::invokeMethod(
      qApp,
      [] {
        for (int i = 0; i < 16; ++i) {
          QWidget* modal = QApplication::activeModalWidget();
          if (!modal) break;
          if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
          else
            modal->close();
        }
      },
      Qt::QueuedConnection);
  Wake();
}

void QtFrontend::Wake() {
  woken_.store(true);
  if (dispatcher_) dispatcher_->wakeUp();
}

}  // namespace codalith
