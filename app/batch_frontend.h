#pragma once
// The front end without a window: --batch runs and tests. Every message box is one line
// "kind: text" and every status-bar message one line "status: text" on stderr (or in the
// record, for tests); questions take their default button unless a test scripted an answer;
// progress is silent. Pump waits on a wake event (platform/wake_event.h) that Wake signals.

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/dialog_answers.h"
#include "base/frontend.h"
#include "platform/wake_event.h"

namespace codalith {

class BatchFrontend : public Frontend {
 public:
  enum class Output { Stderr, Record, Silent };
  explicit BatchFrontend(Output output = Output::Stderr);
  ~BatchFrontend() override;

  AlertButton ShowAlert(const AlertRequest& request) override;
  std::optional<std::string> Prompt(std::string_view title, std::string_view prompt,
                                    std::string_view initial) override;
  // Writes "list: TITLE" and one "  ROW" line per row; answers from listAnswers, else the
  // default button on the initial row.
  ListChoice ChooseFromList(std::string_view title, const std::vector<std::string>& rows,
                            const std::vector<std::string>& buttons, int initialRow) override;
  // Writes "dialog: TITLE" and plays the next script of dialogAnswers on the dialog's model;
  // without one, asks with prompts as any front end without the forms does.
  // Writes "dialog: TITLE" and plays the next of templateAnswers when it names this dialog;
  // otherwise (or when the answer does not fit) the dialog is cancelled with a line saying so.
  void RunModal(Dialog& dialog) override;
  void ShowModeless(Dialog& dialog) override;
  // Plays the next answer naming the dialog; without one, the dialog is cancelled.
  void PumpModeless(Dialog& dialog, int ms) override;
  void ProgressBegin(std::string_view) override {}
  bool ProgressTick(std::string_view, int) override { return !cancelProgress; }
  void ProgressEnd() override {}
  void SetStatusText(std::string_view text) override;
  void Beep(int sound) override;
  std::string ClipboardText() override { return clipboard_; }
  void SetClipboardText(std::string_view text) override { clipboard_ = std::string(text); }
  void RefreshWindows() override { ++refreshCount; }
  void SetTitle(std::string_view title) override { title_ = std::string(title); }
  bool CreateFrame(const FrameRect& rect, FrameShow show) override;
  FrameRect FrameNormalRect() const override { return rect_; }
  FrameShow FrameShowState() const override { return show_; }
  FrameRect ScreenRect() const override { return {0, 0, 1280, 1024}; }
  void DestroyFrame() override { frameAlive_ = false; }
  bool IsActive() const override { return true; }
  void Pump(int waitMs) override;
  void Wake() override;

  // --- for tests ---------------------------------------------------------------------------
  // Lines written so far ("info: ...", "status: ...", "beep: 3") in Record mode.
  std::vector<std::string> lines;
  // Answers given to the next alerts, in order; when empty, the default button.
  std::deque<AlertButton> answers;
  // Answers given to the next prompts; when empty, the initial text (nullopt: cancel).
  std::deque<std::optional<std::string>> promptAnswers;
  // Answers given to the next list dialogs.
  std::deque<ListChoice> listAnswers;
  // Scripts for the next dialogs (tests): each works on the opened dialog as a user would;
  // a dialog still open afterwards gets its default button pressed, then is abandoned.
  std::deque<std::function<void(Dialog&)>> dialogScripts;
  // Answers to the next template dialogs, in order (app/dialog_answers.h).
  std::deque<DialogAnswer> templateAnswers;
  // Queues an answer to the dialog titled `title`: lines as in an answers file
  // ("set Size = off", "press OK"). False when a line is not an action.
  bool ExpectDialog(std::string title, std::initializer_list<std::string> actions);
  bool cancelProgress = false;
  int refreshCount = 0;
  // Fills the answer queues from a file, one answer a line: "yes", "no", "ok" or "cancel"
  // for the next message box, "prompt TEXT" for the next prompt, "list BUTTON ROW" for the
  // next list dialog, "dialog TITLE" followed by its set/press/escape lines for the next
  // dialog (app/dialog_answers.h); blank lines and lines starting with '#' are skipped. False with
  // a message naming the line when the file cannot be read or a line is not an answer.
  bool LoadAnswers(const std::string& path, std::string* error);
  const std::string& title() const { return title_; }
  bool frameAlive() const { return frameAlive_; }
  void SetFrameState(const FrameRect& rect, FrameShow show) {
    rect_ = rect;
    show_ = show;
  }

 private:
  void Emit(std::string line);
  // Plays the next answer if it names `dialog`; otherwise cancels it, saying so.
  void Answer(Dialog& dialog);

  Output output_;
  WakeEvent wake_;
  std::string clipboard_;
  std::string title_;
  FrameRect rect_;
  FrameShow show_ = FrameShow::Normal;
  bool frameAlive_ = false;
};

}  // namespace codalith
