/*
 * Implements the front end without a window. Every message goes through Emit, which writes it to
 * stderr, keeps it in the record or drops it. Alerts, prompts, lists and dialogs first take the
 * front of their scripted answer queue, otherwise a default. A dialog is played by a test script
 * first, then by a template answer whose title matches; a prompt box without one is filled through
 * Prompt. LoadAnswers fills the queues from a file, and Pump waits on the wake event that Wake
 * signals.
 */
#include "app/batch_frontend.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>

#include "base/dialog.h"
#include "base/prompt_box.h"
#include "platform/file_io.h"

namespace codalith {

BatchFrontend::BatchFrontend(Output output) : output_(output) {}

BatchFrontend::~BatchFrontend() = default;

// Record keeps the line untouched, line breaks included; only Stderr flattens it to one line.
void BatchFrontend::Emit(std::string line) {
  switch (output_) {
    case Output::Stderr:
      // One line per message: a line break inside a message becomes a blank.
      for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
      line += '\n';
      std::fwrite(line.data(), 1, line.size(), stderr);
      std::fflush(stderr);
      break;
    case Output::Record:
      lines.push_back(std::move(line));
      break;
    case Output::Silent:
      break;
  }
}

AlertButton BatchFrontend::ShowAlert(const AlertRequest& request) {
  Emit(std::string(AlertKindWord(request.kind)) + ": " + request.text);
  // A scripted answer is used whatever the alert kind or its default button.
  if (!answers.empty()) {
    AlertButton b = answers.front();
    answers.pop_front();
    return b;
  }
  return DefaultButton(request);
}

std::optional<std::string> BatchFrontend::Prompt(std::string_view title, std::string_view prompt,
                                                 std::string_view initial) {
  Emit("prompt: " + std::string(title) + ": " + std::string(prompt));
  if (!promptAnswers.empty()) {
    auto a = promptAnswers.front();
    promptAnswers.pop_front();
    return a;
  }
  // Nobody is there to type: a prompt is cancelled rather than answered with a guess.
  (void)initial;
  return std::nullopt;
}

ListChoice BatchFrontend::ChooseFromList(std::string_view title,
                                         const std::vector<std::string>& rows,
                                         const std::vector<std::string>& buttons, int initialRow) {
  Emit("list: " + std::string(title));
  for (const std::string& row : rows) Emit("  " + row);
  if (!listAnswers.empty()) {
    ListChoice c = listAnswers.front();
    listAnswers.pop_front();
    return c;
  }
  // With no buttons or no rows the empty choice is returned; otherwise button 0 on the initial
  // row, e.g. {0, 2} for initialRow 2.
  if (buttons.empty() || rows.empty()) return {};
  return {0, initialRow};
}

void BatchFrontend::SetStatusText(std::string_view text) {
  // Clearing the status bar writes nothing.
  if (text.empty()) return;
  Emit("status: " + std::string(text));
}

void BatchFrontend::Beep(int sound) {
  // A beep is only recorded; on stderr it leaves no line.
  if (output_ == Output::Record) lines.push_back("beep: " + std::to_string(sound));
}

// The frame is only remembered so FrameNormalRect and FrameShowState can report it; creating it
// always succeeds.
bool BatchFrontend::CreateFrame(const FrameRect& rect, FrameShow show) {
  rect_ = rect;
  show_ = show;
  frameAlive_ = true;
  return true;
}

namespace {

// Titles compare without regard to case and to blanks at their ends ("Replace ? ").
std::string_view TrimmedTitle(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  // Only spaces are trimmed, not tabs: "Replace ? " becomes "Replace ?".
  return s;
}

// " replace ?" and "Replace ? " match: both trim to the same 9 characters, which are then compared
// one by one in lower case.
bool SameTitle(std::string_view a, std::string_view b) {
  a = TrimmedTitle(a);
  b = TrimmedTitle(b);
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

void BatchFrontend::Answer(Dialog& dialog) {
  // Only the front answer is tried; if it names another dialog it stays queued for a later one,
  // and this dialog is abandoned.
  if (templateAnswers.empty() || !SameTitle(templateAnswers.front().title, dialog.title())) {
    Emit("dialog cancelled: " + dialog.title() + ": no answer");
    dialog.Abandon();
    return;
  }
  DialogAnswer answer = std::move(templateAnswers.front());
  templateAnswers.pop_front();
  // The answer is used up even when it does not fit; a non-empty problem text is only reported.
  std::string problem = PlayDialogAnswer(dialog, answer);
  if (!problem.empty()) Emit("dialog cancelled: " + dialog.title() + ": " + problem);
}

bool BatchFrontend::ExpectDialog(std::string title, std::initializer_list<std::string> actions) {
  DialogAnswer answer{std::move(title), {}};
  for (const std::string& line : actions) {
    // The first line that is not an action rejects the whole answer, and nothing is queued.
    if (!ParseDialogAction(line, answer)) return false;
  }
  templateAnswers.push_back(std::move(answer));
  return true;
}

void BatchFrontend::RunModal(Dialog& dialog) {
  // Opened before any script or answer works on it.
  dialog.Open();
  if (!dialogScripts.empty()) {
    Emit("dialog: " + dialog.title());
    std::function<void(Dialog&)> script = std::move(dialogScripts.front());
    dialogScripts.pop_front();
    script(dialog);
    // A script that leaves the dialog open gets its default button pressed, then an abandon if
    // even that did not end it.
    if (!dialog.ended()) dialog.PressDefault();
    if (!dialog.ended()) dialog.Abandon();
    return;
  }
  bool answered =
      !templateAnswers.empty() && SameTitle(templateAnswers.front().title, dialog.title());
  if (IsPromptBox(dialog) && !answered) {
    // A prompt box takes "prompt TEXT" answers, one for each of its fields, as one-line
    // prompts do.
    for (int i = 1; i < dialog.controlCount(); i += 2) {
      if (dialog.control(i).type != ControlType::Edit) break;
      auto text = Prompt(dialog.title(), dialog.controlText(i - 1), dialog.controlText(i));
      // Cancelling any one prompt abandons the whole box.
      if (!text) return dialog.Abandon();
      dialog.UserSetText(i, *text);
    }
    dialog.PressDefault();
    return;
  }
  Emit("dialog: " + dialog.title());
  Answer(dialog);
}

void BatchFrontend::ShowModeless(Dialog& dialog) {
  Emit("dialog: " + dialog.title());
  dialog.Open();
}

// The wait time is ignored; the answer is played at once.
void BatchFrontend::PumpModeless(Dialog& dialog, int /*ms*/) {
  Answer(dialog);
}

bool BatchFrontend::LoadAnswers(const std::string& path, std::string* error) {
  std::string text;
  if (ReadFileContents(path, &text) != 0) {
    *error = "cannot read " + path;
    return false;
  }
  std::istringstream in(text);
  std::string line;
  bool inDialog = false;
  for (int number = 1; std::getline(in, line); ++number) {
    // Lines from files with CRLF endings lose their CR.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string word;
    // A blank line fails the read of the first word and is skipped like a '#' line.
    if (!(words >> word) || word[0] == '#') continue;
    // While in a dialog block, each action line joins the last dialog answer; the first line that
    // is no action ends the block and is read as an ordinary answer.
    if (inDialog && ParseDialogAction(line, templateAnswers.back())) continue;
    inDialog = word == "dialog";
    if (inDialog) {
      DialogAnswer answer;
      // The title is the rest of the line after the blanks that follow "dialog".
      std::getline(words >> std::ws, answer.title);
      templateAnswers.push_back(std::move(answer));
      continue;
    }
    if (word == "yes" || word == "no" || word == "ok" || word == "cancel") {
      answers.push_back(word == "yes"  ? AlertButton::Yes
                        : word == "no" ? AlertButton::No
                        : word == "ok" ? AlertButton::Ok
                                       : AlertButton::Cancel);
      continue;
    }
    if (word == "prompt") {
      // The text is the rest of the line after one blank, as typed.
      promptAnswers.push_back(line.size() > 7 ? line.substr(line.find("prompt") + 7) : "");
      continue;
    }
    ListChoice choice;
    // "list 1 3" queues button 1 on row 3; a list line without two numbers falls through to the
    // error.
    if (word == "list" && words >> choice.button >> choice.row) {
      listAnswers.push_back(choice);
      continue;
    }
    *error = path + ":" + std::to_string(number) + ": not an answer: " + line;
    return false;
  }
  return true;
}

void BatchFrontend::Pump(int waitMs) {
  // Blocks until Wake signals or waitMs passes.
  wake_.Wait(waitMs);
}

void BatchFrontend::Wake() {
  wake_.Signal();
}

}  // namespace codalith
