#pragma once
// The one seam between the core and whatever shows it to the user. The Qt front end lives in
// ui/; BatchFrontend (app/batch_frontend.h) serves --batch runs and tests. The core calls these
// and nothing else of the user interface.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_chooser.h"
#include "base/window_id.h"

namespace codalith {

// The six kinds of message box. Buttons and icons are fixed by the kind.
enum class AlertKind : int {
  OkCancel = 1,     // question with OK and Cancel
  Info = 2,         // information, OK
  YesNo = 3,        // question with Yes and No (DefaultNo picks No as the default)
  YesNoCancel = 4,  // question with Yes, No and Cancel
  Error = 5,        // warning or error, OK
  YesNoStop = 6,    // Yes and No with a stop icon
};

enum class AlertButton : int { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

struct AlertRequest {
  AlertKind kind = AlertKind::Info;
  std::string text;
  std::string caption = "Codalith";
  bool defaultNo = false;  // YesNo only: No is the default button
};

// The button a box takes when nobody is there to answer it.
AlertButton DefaultButton(const AlertRequest& request);
// Short word naming the kind, as batch mode prints it ("info", "error", "question", "stop").
const char* AlertKindWord(AlertKind kind);

// The answer of a list dialog: the button pressed (its index among the buttons given) and the
// row selected then; button -1 when the dialog was closed without a button.
struct ListChoice {
  int button = -1;
  int row = -1;
  bool operator==(const ListChoice&) const = default;
};

struct FrameRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const FrameRect&) const = default;
};

// How window commands lay out the document windows: overlapping, or tiled wider than tall
// (one above the other) or taller than wide (side by side).
enum class WindowArrangement : uint8_t { Cascade, TileHorizontal, TileVertical };
enum class FrameShow : int { Normal = 0, Maximized = 1, Minimized = 2 };

class Dialog;

class Frontend {
 public:
  virtual ~Frontend() = default;

  // --- messages and questions -------------------------------------------------------------
  virtual AlertButton ShowAlert(const AlertRequest& request) = 0;
  // One line of text; nullopt when cancelled.
  virtual std::optional<std::string> Prompt(std::string_view title, std::string_view prompt,
                                            std::string_view initial) = 0;
  // A list of text rows with a row of buttons under it. The first button is the default one
  // (Enter or a double click on a row presses it); `initialRow` starts selected. A front end
  // that cannot show lists answers "closed".
  virtual ListChoice ChooseFromList(std::string_view /*title*/,
                                    const std::vector<std::string>& /*rows*/,
                                    const std::vector<std::string>& /*buttons*/,
                                    int /*initialRow*/) {
    return {};
  }
  // Shows a dialog made from a template (base/dialog.h) and lets the user work in it until it
  // ends. A front end that cannot show dialogs opens it and abandons it (cancelled).
  virtual void RunModal(Dialog& dialog);
  // A modeless dialog: shown at once; pumped by its owner for up to `ms` milliseconds at a time
  // (0: only the input that is waiting); closed by its owner.
  virtual void ShowModeless(Dialog& dialog);
  virtual void PumpModeless(Dialog& /*dialog*/, int /*ms*/) {}
  virtual void CloseModeless(Dialog& /*dialog*/) {}

  // The platform's Open or Save As chooser (base/file_chooser.h); nullopt when cancelled. A
  // front end without one asks for the name with a prompt.
  virtual std::optional<FileChooserAnswer> ChooseFile(const FileChooserRequest& request);
  // The platform's font chooser on a font description (base/font_description.h; empty: the
  // fixed-pitch system font), offering screen or printer fonts; nullopt when cancelled. A
  // front end without one asks for the description with a prompt.
  virtual std::optional<std::string> ChooseFont(std::string_view title,
                                                const std::string& description, bool screen);
  // The platform's colour chooser titled `title`, starting on `rgb` (0xRRGGBB); nullopt when
  // cancelled. A front end without one asks for the colour as "#RRGGBB" with a prompt.
  virtual std::optional<uint32_t> ChooseColor(std::string_view title, uint32_t rgb);

  // --- progress box -----------------------------------------------------------------------
  // The progress box is a modeless toolkit dialog (base/progress_box.h) shown through
  // ShowModeless and pumped at every tick; a front end that must never wait on it (batch runs)
  // overrides these to do nothing.
  virtual void ProgressBegin(std::string_view title);
  // Updates the text and the bar (0..100, or -1 to leave the bar); false when Cancel was pressed.
  virtual bool ProgressTick(std::string_view text, int percent);
  virtual void ProgressEnd();

  // --- status bar, sounds, clipboard, windows -----------------------------------------------
  virtual void SetStatusText(std::string_view text) = 0;
  virtual void Beep(int sound) = 0;
  virtual std::string ClipboardText() = 0;
  virtual void SetClipboardText(std::string_view text) = 0;
  virtual void RefreshWindows() = 0;
  virtual void SetTitle(std::string_view title) = 0;

  // --- the frame ----------------------------------------------------------------------------
  // Creates the frame at the saved rectangle. False when it cannot be created.
  virtual bool CreateFrame(const FrameRect& rect, FrameShow show) = 0;
  // The frame's normal-state rectangle and how it is shown now (for WindowRect/WindowShow).
  virtual FrameRect FrameNormalRect() const = 0;
  virtual FrameShow FrameShowState() const = 0;
  // The screen's size, for the default frame rectangle.
  virtual FrameRect ScreenRect() const = 0;
  virtual void DestroyFrame() = 0;
  // True while the program is the active application (batch mode: always).
  virtual bool IsActive() const = 0;

  // --- event pump ----------------------------------------------------------------------------
  // Turns pending platform events into core messages. Waits at most waitMs for one to arrive
  // (0: never waits). Returns early when Wake is called.
  virtual void Pump(int waitMs) = 0;
  // Thread-safe: ends a waiting Pump. Called when another thread posts a core message.
  virtual void Wake() = 0;
  // Thread-safe: the platform session is ending (a termination signal). Open modal boxes and
  // prompts close with their most cautious answer and no new ones are shown, so that the
  // command that opened them returns and the program can end.
  virtual void EndSessionRequested() {}

  // --- document windows --------------------------------------------------------------------
  // The core made, activated or destroyed the document window with this id (its record lives
  // in the core: view/document_window.h). A front end without windows ignores them.
  virtual void DocumentWindowOpened(WindowId /*id*/, std::string_view /*title*/) {}
  virtual void DocumentWindowActivated(WindowId /*id*/) {}
  virtual void DocumentWindowClosed(WindowId /*id*/) {}
  // The core changed the window's show state (DocumentWindow::show).
  virtual void DocumentWindowShown(WindowId /*id*/, WindowShow /*show*/) {}
  // Lays out `windows` (the current one first) to share the client area; the others keep
  // their places.
  virtual void ArrangeDocumentWindows(WindowArrangement /*how*/,
                                      const std::vector<WindowId>& /*windows*/) {}

  // --- the keyboard ---------------------------------------------------------------------------
  // The modifier keys held now (kKeyShift, kKeyCtrl, kKeyAlt of base/key_code.h).
  virtual uint32_t HeldModifiers() const { return 0; }
  // The present hold of the Ctrl key: 0 while Ctrl is up; otherwise a number that stays the
  // same from one key press to the next while Ctrl stays down, and changes when Ctrl goes down
  // again or a key other than Tab or Shift is pressed meanwhile. Commands that cycle while Ctrl
  // is held (Last Window) tell their own repeats from a new start with it.
  virtual uint64_t CtrlHold() const { return 0; }
};

}  // namespace codalith
