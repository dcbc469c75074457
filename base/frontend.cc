/*
 * Supplies the default behaviour behind Frontend's virtual calls for front ends that cannot show
 * dialogs or choosers. Modal dialogs are opened and abandoned, and the file, font and colour
 * choosers become one-line prompts. Printing goes to a PDF surface, and the progress calls forward
 * to the progress box functions. DefaultButton and AlertKindWord give the unattended answer and
 * the batch-mode word for each alert kind.
 */
#include "base/frontend.h"

#include "base/alerts.h"
#include "base/color_text.h"
#include "base/dialog.h"
#include "base/progress_box.h"

namespace codalith {

// Only YesNo looks at defaultNo; every other question falls back to its affirmative button, and
// Info and Error to OK.
AlertButton DefaultButton(const AlertRequest& request) {
  switch (request.kind) {
    case AlertKind::OkCancel:
      return AlertButton::Ok;
    case AlertKind::Info:
    case AlertKind::Error:
      return AlertButton::Ok;
    case AlertKind::YesNo:
      return request.defaultNo ? AlertButton::No : AlertButton::Yes;
    case AlertKind::YesNoCancel:
      return AlertButton::Yes;
    case AlertKind::YesNoStop:
      return AlertButton::Yes;
  }
  return AlertButton::Ok;
}

const char* AlertKindWord(AlertKind kind) {
  switch (kind) {
    case AlertKind::Info:
      return "info";
    case AlertKind::Error:
      return "error";
    case AlertKind::YesNoStop:
      return "stop";
    default:
      // OkCancel, YesNo and YesNoCancel all print as "question".
      return "question";
  }
}

void Frontend::RunModal(Dialog& dialog) {
  // Opening and then abandoning the dialog ends it as cancelled without waiting for input.
  dialog.Open();
  dialog.Abandon();
}

void Frontend::ShowModeless(Dialog& dialog) {
  dialog.Open();
}

std::optional<FileChooserAnswer> Frontend::ChooseFile(const FileChooserRequest& request) {
  std::optional<std::string> name = Prompt(request.title, "File name:", request.path);
  if (!name) return std::nullopt;
  // The typed name is passed through as given, and the filter index echoes the one requested.
  return FileChooserAnswer{*name, request.filterIndex};
}

std::optional<std::string> Frontend::ChooseFont(std::string_view title,
                                                const std::string& description, bool /*screen*/) {
  return Prompt(title, "Font:", description);
}

std::unique_ptr<PrintSurface> Frontend::OpenPrintSurface(PrintRequest& request) {
  std::string reason;
  // With no PDF path there is nowhere to print, so the call alerts and returns null. Otherwise
  // OpenPdfSurface's reason goes into the failure message.
  if (request.pdfPath.empty()) {
    Alert(AlertKind::Error, "Cannot print. There is no default printer selected.");
    return nullptr;
  }
  std::unique_ptr<PrintSurface> surface = OpenPdfSurface(request, &reason);
  if (!surface) AlertF(AlertKind::Error, "Cannot print. %s.", reason);
  return surface;
}

std::optional<uint32_t> Frontend::ChooseColor(std::string_view title, uint32_t rgb) {
  // Asked again until the answer is a colour or the prompt is cancelled.
  std::string text = ColorText(rgb);
  for (;;) {
    std::optional<std::string> answer = Prompt(title, "Color (#RRGGBB):", text);
    if (!answer) return std::nullopt;
    if (std::optional<uint32_t> color = ParseColorText(*answer)) return color;
    if (*answer == text) return std::nullopt;  // the same text again: nobody is answering
    // The rejected answer becomes the next prompt's starting text, so an unchanged repeat ends the
    // loop at the check above.
    text = *answer;
  }
}

// These three hand the progress box's begin, tick and end straight to the progress box functions;
// batch front ends override them.
void Frontend::ProgressBegin(std::string_view title) {
  BeginProgress(title);
}

bool Frontend::ProgressTick(std::string_view text, int percent) {
  return TickProgress(text, percent);
}

void Frontend::ProgressEnd() {
  EndProgress();
}

}  // namespace codalith
