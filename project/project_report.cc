/*
 * Builds the Project Report as text lines and shows them in a buffer named after the project with
 * ".RPT". RunProjectReport runs the dialog on a copy of the shared options, keeps what was chosen,
 * asks for synchronization, then hands the options to ProjectReportLines. That function walks the
 * file index in order: sizes come from the disk at report time, while line counts, dates and
 * symbols come from the stored records. Each file row may be followed by its chosen symbols, and
 * totals close the report.
 */
#include "project/project_report.h"

#include <strings.h>
#include <time.h>

#include <algorithm>
#include <cctype>
#include <new>
#include <unordered_set>

#include "base/alerts.h"
#include "base/frontend.h"
#include "buffers/file_buffer.h"
#include "buffers/file_close.h"
#include "buffers/line_store.h"
#include "core/app.h"
#include "editor/file_commands.h"
#include "parse/symbol_type.h"
#include "platform/file_io.h"
#include "platform/fs_util.h"
#include "project/current_project.h"
#include "project/project_dialogs.h"
#include "project/project_sync.h"

namespace codalith {
namespace {

// Any failure of Stat gives no value, so callers can tell a missing file from an empty one.
std::optional<uint64_t> SizeOnDisk(const std::string& path) {
  FileStat st;
  if (CurrentFileSystem().Stat(path, &st) != 0) return std::nullopt;
  return st.size;
}

bool EndsWithNoCase(const std::string& s, const char* suffix) {
  size_t n = std::char_traits<char>::length(suffix);
  return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}

// The object file of a .C or .ASM file: the same name with .OBJ (or .obj).
std::string ObjColumn(const std::string& path) {
  // Only .c and .asm names, in any letter case, get an object column. For "a.C" the stem "a" is
  // tried as "a.OBJ" first and then "a.obj"; the first one found wins.
  if (EndsWithNoCase(path, ".c") || EndsWithNoCase(path, ".asm")) {
    std::string stem = path.substr(0, path.rfind('.'));
    for (const char* ext : {".OBJ", ".obj"})
      if (auto size = SizeOnDisk(stem + ext)) return Format("  %7ld", static_cast<int64_t>(*size));
  }
  // Nine characters, the same width "  %7ld" gives, so the following columns stay aligned.
  return "        -";
}

// The stored last-write time as the short date of the user's locale.
std::string ShortDate(uint64_t fileTime) {
  // Times before the Unix epoch would wrap on the subtraction, so they show as an empty date.
  if (fileTime < kFileTimeUnixEpoch) return "";
  // Dividing by 10,000,000 turns the stored units into seconds, so fileTime = kFileTimeUnixEpoch +
  // 25,000,000 gives t = 2.
  time_t t = static_cast<time_t>((fileTime - kFileTimeUnixEpoch) / 10'000'000);
  struct tm tm;
  char buf[64];
  if (!localtime_r(&t, &tm) || strftime(buf, sizeof buf, "%x", &tm) == 0) return "";
  return buf;
}

// The file's symbols in chain order, bounded and checked like every walk of stored chains.
std::vector<SymbolRecord> FileSymbols(ProjectHandle h, int32_t fileRec, int32_t head) {
  std::vector<SymbolRecord> out;
  OpenProject* p = GetProject(h);
  if (!p) return out;
  std::unordered_set<int32_t> seen;
  int32_t cur = head;
  // A record met a second time ends the walk, so a looping chain stops.
  while (cur != kEndOfList && seen.insert(cur).second) {
    SymbolRecord r;
    // A failed read or a record of another file ends the list, and cur then stays short of
    // kEndOfList.
    if (!p->symbols.Read(cur, &r) || r.fileRecord != fileRec) break;
    cur = r.next;
    out.push_back(std::move(r));
  }
  // A chain that stops anywhere but at its end: the report would leave symbols out unsaid.
  if (cur != kEndOfList)
    p->NoteDamage(Format("the symbol chain of FileRecord %d does not lead back to its file",
                         static_cast<int64_t>(fileRec)));
  return out;
}

// A buffer named `name` holding `lines`, shown in a window; an open one is refilled.
bool ShowReportBuffer(App& app, const std::string& name, const std::vector<std::string>& lines) {
  FileBuffer* b = FindFileBuffer(name);
  if (!b) b = NewFile(name);
  // An open buffer of that name is emptied and refilled, not duplicated.
  if (!b || !ClearBuffer(*b) || !BeginBulkAppend(*b)) return false;
  bool ok = true;
  for (const std::string& line : lines) ok = ok && BulkAppendLine(*b, line);
  // EndBulkAppend runs even after a failed append, so the bulk mode is always ended.
  ok = EndBulkAppend(*b) && ok;
  b->flags |= kBufLastLineTerminated | kBufDirty;
  return ok && ShowBuffer(app, *b, 0) != nullptr;
}

}  // namespace

ReportOptions& CurrentReportOptions() {
  // A function-local static, so the choices persist between reports for the rest of the run.
  static ReportOptions options;
  return options;
}

std::vector<std::string> ProjectReportLines(App& app, ProjectHandle h, const ReportOptions& o) {
  std::vector<std::string> out;
  OpenProject* p = GetProject(h);
  if (!p) return out;
  // 1. and 2.
  out.push_back(Format("Project Report for %s", p->name));
  out.emplace_back();
  std::string heading = Format("%-35s", "File");
  if (o.size) heading += Format("%9s", "Size");
  if (o.objSize) heading += Format("    %5s", "Obj");
  if (o.lineCount) heading += Format("  %5s", "Lines");
  if (o.date) heading += Format("%10s", "Date");
  out.push_back(heading);
  out.push_back(std::string(78, '-'));

  // 3. and 4.
  uint64_t totalBytes = 0, totalLines = 0;
  int64_t totalSymbols = 0;
  const size_t files = FileCount(h);
  app.frontend.ProgressBegin("Project Report");
  for (size_t i = 0; i < files; ++i) {
    // The bar moves every 20 files. With files = 200 and i = 40 it shows 20%, and Cancel ends the
    // file loop early.
    if (i % 20 == 0 &&
        !app.frontend.ProgressTick("Creating Project Report File...",
                                   static_cast<int>(i * 100 / std::max<size_t>(files, 1))))
      break;
    auto rec = static_cast<int32_t>(FileEntryRecord(FileIndexEntry(h, i)));
    FileRecord fr;
    if (!ReadFileRecord(h, rec, &fr)) continue;
    std::string full = JoinProjectPath(fr.path, p->directory);
    std::string line = Format("%-35s", o.normalizeNames ? FileDisplayKey(fr.path) : full);
    if (o.size) {
      uint64_t size = SizeOnDisk(full).value_or(0);
      totalBytes += size;
      line += Format("  %7ld", static_cast<int64_t>(size));
    }
    if (o.objSize) line += ObjColumn(full);
    if (o.lineCount) {
      // A negative stored count adds nothing to the total, though the row still prints it.
      totalLines += static_cast<uint64_t>(std::max(fr.lineCount, 0));
      line += Format("  %5d", fr.lineCount);
    }
    if (o.date) line += Format("  %12s", ShortDate(fr.lastWrite));
    out.push_back(std::move(line));
    if (!o.includeSymbols) continue;
    // A file's symbols are gathered whole before they are listed: when that runs out of
    // memory, the user chooses between going on with the next file and ending the report.
    std::vector<std::string> symbolLines;
    try {
      std::vector<SymbolRecord> symbols = FileSymbols(h, rec, fr.symbolHead);
      if (o.sortByName)
        std::stable_sort(symbols.begin(), symbols.end(),
                         [](const SymbolRecord& a, const SymbolRecord& b) {
                           return CompareSymbolNames(a.name, b.name) < 0;
                         });
      for (const SymbolRecord& s : symbols) {
        bool chosen = (o.criteria & ReportOptions::kReportAllKinds) ||
                      (s.type < 31 && (o.criteria & (1u << s.type)));
        if (!chosen) continue;
        std::string symbolLine = Format("    %-33s", s.name);
        // Stored line numbers start at 0, so they are shown from 1.
        if (o.lineNumbers) symbolLine += Format("  %21d", s.lnFirst + 1);
        symbolLines.push_back(std::move(symbolLine));
      }
    } catch (const std::bad_alloc&) {
      // The partial lines are released before the alert, so the dialog has memory to work with.
      symbolLines.clear();
      symbolLines.shrink_to_fit();
      PlaySound(kSoundError);
      if (AlertF(AlertKind::YesNo, "Out of memory while processing %s.  Do you want to continue?",
                 full) != AlertButton::Yes)
        break;
      continue;
    }
    totalSymbols += static_cast<int64_t>(symbolLines.size());
    for (std::string& l : symbolLines) out.push_back(std::move(l));
  }
  app.frontend.ProgressEnd();

  // 5.
  out.emplace_back();
  out.push_back(Format("Total Files: %12d", static_cast<int64_t>(files)));
  if (o.size) out.push_back(Format("Total Bytes: %12lu", totalBytes));
  if (o.lineCount) out.push_back(Format("Total Lines: %12lu", totalLines));
  if (o.includeSymbols) out.push_back(Format("Total Symbols:   %8d", totalSymbols));
  return out;
}

CommandStatus RunProjectReport(App& app) {
  ProjectHandle h = CurrentProject();
  OpenProject* p = GetProject(h);
  if (!p) return CommandStatus::Failed;
  ReportOptions& kept = CurrentReportOptions();
  // The dialog edits a copy, so Cancel leaves the kept options as they were.
  ReportOptions chosen = kept;
  if (!RunProjectReportDialog(chosen)) return CommandStatus::Cancelled;
  // Kept before the synchronization question, so choices survive even when it is declined.
  kept = chosen;
  if (!ConfirmSynchronization(app)) return CommandStatus::Cancelled;
  std::vector<std::string> lines = ProjectReportLines(app, h, kept);
  return ShowReportBuffer(app, p->name + ".RPT", lines) ? CommandStatus::Done
                                                        : CommandStatus::Failed;
}

}  // namespace codalith
