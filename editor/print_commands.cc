// "Print...", "Page Setup..." and printing a file to a PDF from the command line.

#include <memory>
#include <string>

#include "base/alerts.h"
#include "base/dialog.h"
#include "base/frontend.h"
#include "base/progress_box.h"
#include "buffers/file_buffer.h"
#include "buffers/file_close.h"
#include "buffers/file_load.h"
#include "core/app.h"
#include "editor/file_commands.h"
#include "editor/print_job.h"
#include "platform/fs_util.h"
#include "view/document_window.h"
#include "view/window_list.h"

namespace codalith {

namespace {

using CT = ControlType;
namespace cf = control_flag;

// Prints the buffer on a surface the front end makes for the request; the page setup comes
// back from the job when it printed (the dialog may have turned the page).
bool PrintBuffer(App& app, FileBuffer& buffer, PrintRequest& request, std::string* reason) {
  // Works on the program's page setup itself, written back only after a successful print.
  PageSetup& setup = ProgramPageSetup();
  // The job name is the file's base name, at most 255 bytes.
  request.jobName = BaseName(buffer.name).substr(0, 255);
  // The request starts with the stored orientation; the job takes whatever the request holds once
  // the surface is opened.
  request.landscape = (setup.flags & kPageLandscape) != 0;
  // A null surface stops before any page is laid out.
  std::unique_ptr<PrintSurface> surface = app.frontend.OpenPrintSurface(request);
  if (!surface) {
    if (reason) *reason = "no printer or PDF file could be opened";
    return false;
  }
  PrintJob job;
  job.name = request.jobName;
  job.setup = setup;
  if (request.landscape) {
    job.setup.flags |= kPageLandscape;
  } else {
    job.setup.flags &= ~kPageLandscape;
  }
  job.copies = request.copies;
  job.firstPage = request.firstPage;
  job.lastPage = request.lastPage;
  job.twoSided = request.twoSided;
  // The tab width comes from the buffer's window options; the callback supplies the page count and
  // the body lines.
  job.callback = FilePageCallback(buffer, app.windows.OptionsFor(buffer).tabWidth);
  // Example: "Printing: a.c\n\nPage 3" shows as "Printing: a.c  Page 3".
  job.progress = [](std::string text) {
    // "Printing: NAME\n\nPage N" on one status line.
    for (std::size_t at; (at = text.find("\n\n")) != std::string::npos;) text.replace(at, 2, "  ");
    ShowStatus(text);
  };
  const bool ok = RunPrintJob(job, *surface);
  surface.reset();  // the document ends here
  ShowStatus("");
  if (ok) {
    // Only a finished job writes back, so a page turned in the dialog is kept for later prints.
    setup = job.setup;
  } else if (reason) {
    *reason = "printing was cancelled";
  }
  return ok;
}

// Control ids of the Page Setup dialog; kMoreId is also checked in its callback.
constexpr int32_t kColumnsId = 101;
constexpr int32_t kBordersId = 102;
constexpr int32_t kCoverId = 103;
constexpr int32_t kHeaderId = 104;
constexpr int32_t kFooterId = 105;
constexpr int32_t kCoverPageId = 106;
constexpr int32_t kHeaderPerColumnId = 107;
constexpr int32_t kFooterPerColumnId = 108;
constexpr int32_t kMoreId = 109;

// "More..": the margins in thousandths of an inch and the orientation, stored at once.
void RunMarginsDialog(App& app, PageSetup& setup) {
  // Stored margins are in 1/7200 inch: 720 (a tenth of an inch) shows as 100, and the integer
  // division truncates, so a stored 5 shows as 0.
  auto thousandths = [](uint32_t units) { return static_cast<int32_t>(units * 1000 / 7200); };
  int32_t left = thousandths(setup.left), top = thousandths(setup.top);
  int32_t right = thousandths(setup.right), bottom = thousandths(setup.bottom);
  int32_t landscape = (setup.flags & kPageLandscape) ? 1 : 0;
  // The edits accept 0 to 10000, ten inches, which is 72000 stored units, the most PageSetup::Read
  // accepts.
  const DialogTemplate t{
      .height = 9,
      .width = 50,
      .title = "Margins",
      .controls = {{1, 2, 1, 20, "&Left (1/1000 in):", CT::StaticText},
                   {1, 23, 1, 8, "", CT::Edit, cf::kUnsigned, 201, 0, 10000},
                   {2, 2, 1, 20, "&Top:", CT::StaticText},
                   {2, 23, 1, 8, "", CT::Edit, cf::kUnsigned, 202, 0, 10000},
                   {3, 2, 1, 20, "&Right:", CT::StaticText},
                   {3, 23, 1, 8, "", CT::Edit, cf::kUnsigned, 203, 0, 10000},
                   {4, 2, 1, 20, "&Bottom:", CT::StaticText},
                   {4, 23, 1, 8, "", CT::Edit, cf::kUnsigned, 204, 0, 10000},
                   {6, 2, 1, 20, "L&andscape", CT::CheckBox, 0, 205},
                   {1, 35, 1, 12, "OK", CT::PushButton, cf::kOk, kOkId},
                   {3, 35, 1, 12, "Cancel", CT::PushButton, cf::kCancel, kCancelId},
                   {0, 0, 0, 0, nullptr, CT::End}}};
  // The value pointers follow the order of the controls that hold values: four edits, then the
  // check box. Anything but OK leaves setup unchanged.
  if (RunDialog(app.frontend, t, {&left, &top, &right, &bottom, &landscape}) != kOkId) return;
  // Back to 1/7200 inch: 100 becomes 720; the unsigned product stays in range up to the 10000
  // maximum.
  auto units = [](int32_t value) { return static_cast<uint32_t>(value) * 7200 / 1000; };
  setup.left = units(left);
  setup.top = units(top);
  setup.right = units(right);
  setup.bottom = units(bottom);
  // Only the landscape bit of the flags is replaced.
  setup.flags = landscape ? setup.flags | kPageLandscape : setup.flags & ~kPageLandscape;
}

}  // namespace

CommandStatus HandlePrint(App& app, CommandNumber) {
  FileBuffer* b = app.windows.currentBuffer();
  // No current buffer fails the command; a print that did not happen, with no surface or a
  // cancelled job, reports Cancelled.
  if (!b) return CommandStatus::Failed;
  PrintRequest request;
  request.dialog = true;
  return PrintBuffer(app, *b, request, nullptr) ? CommandStatus::Done : CommandStatus::Cancelled;
}

bool PrintFileToPdf(App& app, const std::string& file, const std::string& pdf,
                    std::string* reason) {
  // Both paths are taken relative to the working folder; an empty resolved path counts as a file
  // that cannot be opened.
  const std::string path = ResolveOpenPath(file, app.dirs.workingFolder());
  // A file already open is printed from its buffer, unsaved changes included, and stays open; any
  // other is loaded for the print and closed afterwards without a question.
  FileBuffer* open = path.empty() ? nullptr : FindFileBuffer(path);
  FileBuffer* b = open;
  if (!b && !path.empty())
    b = OpenFileBuffer(path, CurrentFileOptions(app), MissingFile::Report).buffer;
  if (!b) {
    if (reason) *reason = "cannot open " + file;
    return false;
  }
  PrintRequest request;
  // No dialog is shown; the request carries the absolute PDF path.
  request.dialog = false;
  request.pdfPath = AbsolutePath(pdf, app.dirs.workingFolder());
  const bool ok = PrintBuffer(app, *b, request, reason);
  if (!open) CloseFileBuffer(*b, CloseQuestion::DontAsk, CurrentFileOptions(app), {});
  return ok;
}

CommandStatus HandlePageSetup(App& app, CommandNumber) {
  // The dialog edits a copy; the program's setup changes only on OK, apart from what More.. sets.
  PageSetup setup = ProgramPageSetup();
  int32_t columns = static_cast<int32_t>(setup.columns);
  int32_t borders = (setup.flags & kPageBorders) ? 1 : 0;
  int32_t cover = (setup.flags & kPageCover) ? 1 : 0;
  int32_t headerPerColumn = (setup.flags & kPageHeaderPerColumn) ? 1 : 0;
  int32_t footerPerColumn = (setup.flags & kPageFooterPerColumn) ? 1 : 0;
  std::string coverTitle = setup.cover, header = setup.header, footer = setup.footer;
  // Columns take 1 to 5, each title up to 63 bytes; values are bound in control order as in the
  // margins dialog.
  DialogTemplate t{
      .height = 14,
      .width = 64,
      .title = "Page Setup",
      .controls = {{1, 2, 1, 10, "&Columns:", CT::StaticText},
                   {1, 13, 1, 5, "", CT::Edit, cf::kUnsigned, kColumnsId, 1, 5},
                   {2, 2, 1, 30, "&Borders around page", CT::CheckBox, 0, kBordersId},
                   {4, 1, 8, 46, "Title Strings", CT::GroupBox},
                   {5, 3, 1, 8, "C&over:", CT::StaticText},
                   {5, 12, 1, 33, "", CT::Edit, 0, kCoverId, 0, 63},
                   {6, 3, 1, 8, "&Header:", CT::StaticText},
                   {6, 12, 1, 33, "", CT::Edit, 0, kHeaderId, 0, 63},
                   {7, 3, 1, 8, "&Footer:", CT::StaticText},
                   {7, 12, 1, 33, "", CT::Edit, 0, kFooterId, 0, 63},
                   {9, 3, 1, 40, "&Include cover page", CT::CheckBox, 0, kCoverPageId},
                   {10, 3, 1, 40, "Header &per column", CT::CheckBox, 0, kHeaderPerColumnId},
                   {11, 3, 1, 40, "Footer per colu&mn", CT::CheckBox, 0, kFooterPerColumnId},
                   {1, 50, 1, 12, "OK", CT::PushButton, cf::kOk, kOkId},
                   {3, 50, 1, 12, "Cancel", CT::PushButton, cf::kCancel, kCancelId},
                   {5, 50, 1, 12, "&More..", CT::PushButton, 0, kMoreId},
                   {0, 0, 0, 0, nullptr, CT::End}}};
  // More.. opens the margins dialog on this same copy while Page Setup is still open.
  t.callback = [&app, &setup](Dialog&, DialogEvent event, DialogEventArgs& args) -> int32_t {
    if (event == DialogEvent::Activated && args.id == kMoreId) RunMarginsDialog(app, setup);
    return 0;
  };
  // On Cancel only the margins and the landscape bit reach the program's setup; the other fields
  // are dropped and the configuration is not marked changed.
  if (RunDialog(app.frontend, t,
                {&columns, &borders, &coverTitle, &header, &footer, &cover, &headerPerColumn,
                 &footerPerColumn}) != kOkId) {
    // "More.." stores its margins at once, whatever the rest of the dialog does.
    ProgramPageSetup().left = setup.left;
    ProgramPageSetup().top = setup.top;
    ProgramPageSetup().right = setup.right;
    ProgramPageSetup().bottom = setup.bottom;
    ProgramPageSetup().flags =
        (ProgramPageSetup().flags & ~kPageLandscape) | (setup.flags & kPageLandscape);
    return CommandStatus::Cancelled;
  }
  // The column count is clamped again to 1..5, whatever the edit returned.
  setup.columns = static_cast<uint32_t>(std::clamp(columns, 1, 5));
  // Sets or clears one flag bit from a check box value.
  auto bit = [&setup](uint32_t flag, int32_t on) {
    setup.flags = on ? setup.flags | flag : setup.flags & ~flag;
  };
  bit(kPageBorders, borders);
  bit(kPageCover, cover);
  bit(kPageHeaderPerColumn, headerPerColumn);
  bit(kPageFooterPerColumn, footerPerColumn);
  // Titles are cut to kTitleBytes - 1 bytes so that PageSetup::Bytes keeps a zero at the end of
  // each field.
  setup.cover = coverTitle.substr(0, kTitleBytes - 1);
  setup.header = header.substr(0, kTitleBytes - 1);
  setup.footer = footer.substr(0, kTitleBytes - 1);
  // The whole copy, with any margins set through More.., replaces the program setup.
  ProgramPageSetup() = setup;
  app.configuration->MarkChanged(app);
  return CommandStatus::Done;
}

}  // namespace codalith
