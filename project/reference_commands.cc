/*
 * Both handlers seed their dialogs with the identifier at the cursor and the current search option
 * bits, then run a modal dialog. Only when OK ends it are the check boxes written back into the
 * search options, which marks the configuration changed. The words are then handed to the
 * multi-file search. The lookup dialog runs once. The rename dialog is run again until both names
 * hold a character other than space or tab, or until it is cancelled.
 */
#include "project/reference_commands.h"

#include "base/alerts.h"
#include "base/dialog.h"
#include "core/app.h"
#include "editor/multi_file_commands.h"
#include "project/lookup_request.h"
#include "search/search_options.h"
#include "view/document_window.h"

namespace codalith {

namespace {

using CT = ControlType;
namespace cf = control_flag;

constexpr int32_t kWordId = 101, kNewNameId = 102, kTouchId = 103, kOutputId = 104,
                  kConfirmEachId = 105, kConfirmFileId = 106;

// Empty when there is no current window, the window has no buffer, or no lookup request can be
// built at the cursor; otherwise it is the name the request found.
std::string WordAtCursor(App& app) {
  DocumentWindow* w = app.windows.current();
  LookupRequest r;
  return w && w->buffer && BuildLookupRequest(*w, false, &r) ? r.name : std::string();
}

// Stores one option bit from a dialog's box; the configuration is marked changed when it did.
void StoreBit(App& app, uint32_t bit, int32_t value) {
  if (SetSearchOptionBits(bit, value != 0)) app.configuration->MarkChanged(app);
}

// Empty text counts as blank too, since find_first_not_of then returns npos. Only spaces and tabs
// are skipped, so "  \t" is blank but a line holding a newline is not.
bool Blank(const std::string& text) {
  return text.find_first_not_of(" \t") == std::string::npos;
}

}  // namespace

CommandStatus HandleLookUpReferences(App& app, CommandNumber) {
  std::string word = WordAtCursor(app);
  // Check boxes are bound as int32_t values, so the option bit is held as 0 or 1 here.
  int32_t touch = CurrentSearch().options.Has(kSearchTouchFiles);
  const DialogTemplate t{
      .height = 6,
      .width = 60,
      .title = "Look Up References",
      .controls = {{1, 2, 1, 10, "&Symbol:", CT::StaticText},
                   {1, 13, 1, 30, "", CT::Edit, 0, kWordId, 0, 64},
                   {3, 2, 1, 40, "Touch files and cause recompile", CT::CheckBox, 0, kTouchId},
                   {1, 46, 1, 12, "OK", CT::PushButton, cf::kOk, kOkId},
                   {3, 46, 1, 12, "Cancel", CT::PushButton, cf::kCancel, kCancelId},
                   {0, 0, 0, 0, nullptr, CT::End}}};
  // The bound word and box are read back only when OK ended the dialog; Escape or Cancel leaves
  // the stored options untouched.
  if (RunDialog(app.frontend, t, {&word, &touch}) != kOkId) return CommandStatus::Cancelled;
  StoreBit(app, kSearchTouchFiles, touch);
  return SearchReferences(app, word, touch != 0);
}

CommandStatus HandleProjectWideRename(App& app, CommandNumber) {
  const SearchOptions& o = CurrentSearch().options;
  RenameRequest request;
  request.oldName = WordAtCursor(app);
  int32_t output = o.Has(kSearchRenameOutputResults);
  int32_t confirmEach = o.Has(kSearchRenameConfirmEach);
  int32_t confirmFile = o.Has(kSearchRenameConfirmEachFile);
  const DialogTemplate t{
      .height = 9,
      .width = 64,
      .title = "Project-Wide Rename",
      .controls = {{1, 2, 1, 13, "&Old Name:", CT::StaticText},
                   {1, 16, 1, 30, "", CT::Edit, 0, kWordId, 0, 256},
                   {3, 2, 1, 13, "&New Name:", CT::StaticText},
                   {3, 16, 1, 30, "", CT::Edit, 0, kNewNameId, 0, 256},
                   {5, 2, 1, 36, "Output Search Results", CT::CheckBox, 0, kOutputId},
                   {6, 2, 1, 36, "Confirm Each Replacement", CT::CheckBox, 0, kConfirmEachId},
                   {7, 2, 1, 36, "Confirm Each File", CT::CheckBox, 0, kConfirmFileId},
                   {1, 50, 1, 12, "OK", CT::PushButton, cf::kOk, kOkId},
                   {3, 50, 1, 12, "Cancel", CT::PushButton, cf::kCancel, kCancelId},
                   {0, 0, 0, 0, nullptr, CT::End}}};
  // The request fields are bound by pointer, so each new run of the dialog shows what the user
  // last typed rather than the starting words.
  for (;;) {
    if (RunDialog(app.frontend, t,
                  {&request.oldName, &request.newName, &output, &confirmEach, &confirmFile}) !=
        kOkId)
      return CommandStatus::Cancelled;
    if (!Blank(request.oldName) && !Blank(request.newName)) break;
    // The warning sound is the only feedback for a blank name; the loop then reopens the dialog.
    PlaySound(kSoundWarning);
  }
  // These are stored only after both names passed the check, so a cancelled or rejected attempt
  // never changes the configuration.
  StoreBit(app, kSearchRenameOutputResults, output);
  StoreBit(app, kSearchRenameConfirmEach, confirmEach);
  StoreBit(app, kSearchRenameConfirmEachFile, confirmFile);
  request.outputResults = output != 0;
  request.confirmEachReplacement = confirmEach != 0;
  request.confirmEachFile = confirmFile != 0;
  return RenameInProject(app, request);
}

}  // namespace codalith
