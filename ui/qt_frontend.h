#pragma once
// The Qt implementation of the front end.
//
// Qt cannot look into its own event queue without running it, so the core keeps its own
// message queue: Qt event handlers (the frame, the input watcher) only turn their events into
// core messages, and the program's main loop calls Pump to let Qt deliver what is pending,
// then hands out the core messages itself. Modal boxes run Qt's nested loops; when one closes
// a Paint message is posted, so that InputPending sees that time passed with the user.
//
// Create a QtFrontend only after the QApplication exists, and destroy it before the
// QApplication. The constructor routes the queue's wake callback to Wake, so that a message
// posted from another thread (the command socket, the signal watcher) ends a waiting Pump;
// those threads must stop before the front end is destroyed.

#include <QFont>
#include <QMdiSubWindow>
#include <QPointer>
#include <QString>
#include <atomic>
#include <map>
#include <memory>
#include <unordered_map>

#include "base/frontend.h"
#include "ui/document_view.h"

class QAbstractEventDispatcher;
class QWidget;

namespace codalith {

class DialogForm;
class FrameWindow;
class InputWatcher;
class MessageQueue;
class WindowList;

class QtFrontend final : public Frontend {
 public:
  explicit QtFrontend(MessageQueue& queue);
  ~QtFrontend() override;
  QtFrontend(const QtFrontend&) = delete;
  QtFrontend& operator=(const QtFrontend&) = delete;

  AlertButton ShowAlert(const AlertRequest& request) override;
  std::optional<std::string> Prompt(std::string_view title, std::string_view prompt,
                                    std::string_view initial) override;
  ListChoice ChooseFromList(std::string_view title, const std::vector<std::string>& rows,
                            const std::vector<std::string>& buttons, int initialRow) override;
  void RunModal(Dialog& dialog) override;
  std::optional<FileChooserAnswer> ChooseFile(const FileChooserRequest& request) override;
  std::optional<std::string> ChooseFont(std::string_view title, const std::string& description,
                                        bool screen) override;
  std::optional<uint32_t> ChooseColor(std::string_view title, uint32_t rgb) override;
  void ShowModeless(Dialog& dialog) override;
  void PumpModeless(Dialog& dialog, int ms) override;
  void CloseModeless(Dialog& dialog) override;
  void SetStatusText(std::string_view text) override;
  void Beep(int sound) override;
  std::string ClipboardText() override;
  void SetClipboardText(std::string_view text) override;
  void RefreshWindows() override;
  void SetTitle(std::string_view title) override;
  bool CreateFrame(const FrameRect& rect, FrameShow show) override;
  FrameRect FrameNormalRect() const override;
  FrameShow FrameShowState() const override;
  FrameRect ScreenRect() const override;
  void DestroyFrame() override;
  bool IsActive() const override;
  void Pump(int waitMs) override;
  void Wake() override;
  void EndSessionRequested() override;
  void DocumentWindowOpened(WindowId id, std::string_view title) override;
  void DocumentWindowActivated(WindowId id) override;
  void DocumentWindowClosed(WindowId id) override;
  void DocumentWindowShown(WindowId id, WindowShow show) override;
  void ArrangeDocumentWindows(WindowArrangement how, const std::vector<WindowId>& windows) override;
  uint32_t HeldModifiers() const override;
  std::unique_ptr<PrintSurface> OpenPrintSurface(PrintRequest& request) override;
  uint64_t CtrlHold() const override;

  // The document windows the views show, and where they take their metrics from; the caller
  // attaches the application record's list after making it and detaches it (nullptr) before
  // the record goes away. Windows are opened only while a list is attached.
  void AttachWindows(WindowList* windows);

  // The frame while it exists (between CreateFrame and DestroyFrame), else nullptr. Document
  // windows and dialogs use it as their parent.
  FrameWindow* frame() const { return frame_.get(); }
  // The form showing a modeless dialog, or nullptr.
  DialogForm* modelessForm(Dialog& dialog) const;

 private:
  // The window a box belongs to: the active modal dialog or pop-up, else the frame.
  QWidget* DialogOwner() const;
  void PostPaint();
  // The status bar shows the record's texts.
  void SyncStatusBar();
  // The frame's rectangle for `rect`, kept within the screen's available area.
  QRect PlaceFrame(const FrameRect& rect) const;
  // The core's window of that id in the attached list, or nullptr.
  DocumentWindow* CoreWindow(WindowId id) const;

  MessageQueue& queue_;
  QAbstractEventDispatcher* dispatcher_;  // the main thread's; Wake signals it
  std::atomic<bool> woken_{false};
  std::atomic<bool> endingSession_{false};
  std::unique_ptr<InputWatcher> watcher_;
  std::unique_ptr<FrameWindow> frame_;
  QString title_ = QStringLiteral("Codalith");
  // Document windows: the fixed-pitch font, its metrics (installed for the core) and the
  // sub-window of each core window id.
  QFont textFont_;
  std::unique_ptr<QtWindowMetrics> metrics_;
  std::unordered_map<WindowId, QPointer<QMdiSubWindow>> subWindows_;
  std::map<Dialog*, std::unique_ptr<DialogForm>> modeless_;
  WindowList* windows_ = nullptr;
  // Set while the core's show states are being applied: the state changes that follow are not
  // the user's.
  bool applyingShow_ = false;
};

}  // namespace codalith
