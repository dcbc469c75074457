/*
 * Lets edits made to result lines be written back to the files their links lead to. NoteResultLine
 * records each result line's pieces and found text in g_noted, keyed by the results buffer's
 * address and by link name, and ForgetResultLines drops that buffer's entry.
 * HandleApplyResultEdits compares each linked result line with its note and groups the changed
 * ones by target file, in the order of the results. It checks that each target line still holds
 * the found text, replaces it inside one EditBracket per file and updates the note. It saves and
 * closes the files it had to open itself, then reports applied and refused counts.
 */
#include "editor/result_edits.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

#include "base/alerts.h"
#include "base/format.h"
#include "base/frontend.h"
#include "buffers/edit_bracket.h"
#include "buffers/file_buffer.h"
#include "buffers/file_load.h"
#include "buffers/file_save.h"
#include "buffers/line_store.h"
#include "core/app.h"
#include "editor/file_commands.h"
#include "editor/results_buffer.h"
#include "search/source_links.h"

namespace codalith {

namespace {

struct NotedLine {
  std::string pieces;
  std::string text;
};

// Per results buffer, by the name of the link on the result line (names stay with their
// marks when lines move).
std::map<const FileBuffer*, std::unordered_map<std::string, NotedLine>> g_noted;

// One changed result line; recordedLine comes from the link's number and is used only for labels
// when the link no longer resolves.
struct ResultEdit {
  int32_t resultLine = 0;
  int32_t recordedLine = 0;  // the file's line when the search found it
  std::string linkName;
  std::string found;  // what the search found there
  std::string text;   // what the user wants there now
};

std::string Label(const std::string& file, int32_t line) {
  return Format("%s:%d", file, line + 1);
}

}  // namespace

// Lines without a link are not noted; a second note for the same link name replaces the first.
void NoteResultLine(const FileBuffer& results, int32_t line, std::string pieces, std::string text) {
  const std::optional<Mark> link = LinkSourceOnLine(results, line);
  if (!link) return;
  g_noted[&results][link->name] = {std::move(pieces), std::move(text)};
}

// The notes are keyed by the buffer's address, so they stay tied to that object until this erases
// them.
void ForgetResultLines(const FileBuffer& results) {
  g_noted.erase(&results);
}

CommandStatus HandleApplyResultEdits(App& app, CommandNumber) {
  FileBuffer* results = app.windows.currentBuffer();
  // Falls back to the open SEARCH.OUT when the current buffer is not a results buffer.
  if (!results || !IsResultsBuffer(app, *results)) results = FindFileBuffer(ResultsBufferPath(app));
  const auto noted = results ? g_noted.find(results) : g_noted.end();
  if (noted == g_noted.end()) {
    ShowStatus("No result edits");
    return CommandStatus::Failed;
  }

  // The edited result lines, by the file their links lead to (in the order of the results).
  std::vector<std::pair<std::string, std::vector<ResultEdit>>> byFile;
  std::string line;
  for (const Mark& m : LinkSources(*results)) {
    const Mark* link = &m;
    // Links that point back into the results buffer itself are never applied.
    if (link->file == results->name) continue;
    const auto n = noted->second.find(link->name);
    if (n == noted->second.end()) continue;
    if (!GetLineBytes(*results, link->line, line)) return CommandStatus::Failed;
    const NotedLine& was = n->second;
    // A line whose pieces no longer match the note is skipped entirely, neither applied nor
    // refused.
    if (line.compare(0, was.pieces.size(), was.pieces) != 0) continue;  // not the text part
    std::string text = line.substr(was.pieces.size());
    if (text == was.text) continue;
    auto group = std::find_if(byFile.begin(), byFile.end(),
                              [&](const auto& g) { return g.first == link->file; });
    // New files are appended, so the groups keep the order in which their first edit appears in
    // the results.
    if (group == byFile.end()) group = byFile.insert(byFile.end(), {link->file, {}});
    group->second.push_back({link->line, link->number, link->name, was.text, std::move(text)});
  }

  int32_t applied = 0;
  std::vector<std::string> refused;
  const FileOptions options = CurrentFileOptions(app);
  for (auto& [file, edits] : byFile) {
    FileBuffer* b = FindFileBuffer(file);
    const bool wasOpen = b != nullptr;
    if (!b) {
      b = OpenFileBuffer(file, options, MissingFile::Report).buffer;
      if (b) ConnectLinksInto(*b);
    }
    if (!b) {
      for (const ResultEdit& e : edits) refused.push_back(Label(file, e.recordedLine));
      continue;
    }
    int32_t changed = 0;
    {
      EditBracket edit(*b);
      if (!edit.ok()) return CommandStatus::Failed;
      for (const ResultEdit& e : edits) {
        // The link is resolved again at apply time, so the target line number reflects any moves
        // since the search.
        const ResolvedLink r = ResolveLink(*results, e.resultLine);
        std::string now;
        if (r.answer != LinkAnswer::Found || !GetLineBytes(*b, r.line, now) || now != e.found) {
          // The label uses the current line when the link resolved, otherwise the line number
          // recorded by the search.
          refused.push_back(Label(file, r.answer == LinkAnswer::Found ? r.line : e.recordedLine));
          continue;
        }
        // A failed replace stops the remaining edits for this file without listing them as
        // refused.
        if (!ReplaceLine(*b, r.line, e.text)) break;
        // Updating the noted text makes a second run of the command treat the line as unchanged.
        noted->second[e.linkName].text = e.text;
        ++changed;
      }
      // A bracket that fails to end aborts the whole command, skipping the save and close of this
      // file and the report.
      if (!edit.End()) return CommandStatus::Failed;
    }
    applied += changed;
    if (!wasOpen) {
      // Only files opened here are saved, and only when something changed; a failed save leaves
      // the buffer shown in a window instead of being closed.
      if (changed > 0 &&
          SaveFile(*b, SaveKind::Save, std::nullopt, options, {}) != CommandStatus::Done) {
        ShowBuffer(app, *b, 0);  // the changes stay, unsaved, in a window
        continue;
      }
      CloseFileBuffer(*b, CloseQuestion::DontAsk, options, MakeFileCloseHooks(app));
    }
  }
  app.frontend.RefreshWindows();
  if (!refused.empty()) {
    std::string names;
    for (const std::string& r : refused) names += r + "\n";
    // refused is non-empty here, so there is always a trailing newline to drop.
    names.pop_back();
    AlertF(AlertKind::Error, kMsgResultEditsRefused, applied, names);
    return CommandStatus::Failed;
  }
  ShowStatusF(kMsgResultEditsApplied, applied);
  return CommandStatus::Done;
}

}  // namespace codalith
