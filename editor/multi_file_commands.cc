/*
 * Implements Search Files, Replace Files, the reference search and the project rename. Each one
 * gathers a pattern and targets, compiles the pattern and hands the run to SearchFiles or
 * ReplaceInFiles, reporting a summary in the status bar. User patterns compile with the dialog's
 * option bits, while names compile as plain, case-sensitive, whole-word text. During a run,
 * SearchOptionsOverride forces the flags the command needs into CurrentSearch() and puts the saved
 * flags back when its scope closes, including on an early return inside that scope.
 */
#include "editor/multi_file_commands.h"

#include <memory>
#include <vector>

#include "base/alerts.h"
#include "base/edit_history.h"
#include "buffers/line_store.h"
#include "core/app.h"
#include "core/services.h"
#include "editor/multi_file_search.h"
#include "editor/results_buffer.h"
#include "editor/search_commands.h"
#include "editor/search_files_dialog.h"
#include "search/pattern.h"
#include "search/search_options.h"
#include "view/document_window.h"

namespace codalith {

namespace {

// Only the regular-expression, ignore-case and whole-word bits shape the pattern. A compile
// failure returns nullptr, and the callers then return Failed without an alert of their own.
std::unique_ptr<CompiledPattern> Compile(std::string_view text, uint32_t options) {
  std::unique_ptr<CompiledPattern> pattern;
  const PatternOptions how{.regularExpression = (options & kSearchRegularExpressions) != 0,
                           .foldCase = (options & kSearchIgnoreCase) != 0,
                           .wholeWords = (options & kSearchWholeWords) != 0};
  if (CompilePattern(text, how, pattern) != PatternStatus::Ok) return nullptr;
  return pattern;
}

// A plain, case-sensitive, whole-word pattern: a name is never read as a pattern, so `$` and
// the other pattern characters in it stand for themselves.
std::unique_ptr<CompiledPattern> CompileName(std::string_view name) {
  std::unique_ptr<CompiledPattern> pattern;
  if (CompilePattern(name, {.regularExpression = false, .foldCase = false, .wholeWords = true},
                     pattern) != PatternStatus::Ok)
    return nullptr;
  return pattern;
}

// The word at the current window's caret, widened and limited to kMaxDialogWordLength, without
// changing the selection. It is empty when there is no current window. It fills the dialog's
// search field.
std::string CursorWord(App& app) {
  std::string word;
  if (DocumentWindow* w = app.windows.current())
    GetSelectedWord(*w, word, /*select=*/false, /*widen=*/true, kMaxDialogWordLength);
  return word;
}

// The search options for the length of one command, put back when it ends.
class SearchOptionsOverride {
 public:
  // The set bits are turned on, then the clear bits off, so a bit in both ends up clear. The
  // destructor restores exactly the flags saved here.
  SearchOptionsOverride(uint32_t set, uint32_t clear) : saved_(CurrentSearch().options.flags) {
    CurrentSearch().options.flags = (saved_ | set) & ~clear;
  }
  ~SearchOptionsOverride() { CurrentSearch().options.flags = saved_; }
  SearchOptionsOverride(const SearchOptionsOverride&) = delete;
  SearchOptionsOverride& operator=(const SearchOptionsOverride&) = delete;

 private:
  uint32_t saved_;
};

// Only spaces and tabs are trimmed, at both ends; other whitespace stays.
std::string Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

void ShowReplacementCount(int32_t count) {
  if (count > 0) {
    ShowStatusF("%d replacements", count);
  } else {
    ShowStatus("No replacements");
  }
}

}  // namespace

// Cancel returns before anything changes. Otherwise the pattern enters the edit history and the
// current search before it is compiled, so a pattern that fails to compile is still remembered.
CommandStatus HandleSearchFiles(App& app, CommandNumber) {
  if (EnsureSearchListingOptions()) app.configuration->MarkChanged(app);
  const FilesDialogResult r = RunFilesDialog(app, FilesDialogKind::SearchFiles, CursorWord(app));
  if (r.button == FilesDialogButton::Cancel) return CommandStatus::Cancelled;
  ProgramEditHistory().Enter(r.pattern);
  SetSearchPattern(r.pattern);
  if (SetSearchOptionWord(r.options)) app.configuration->MarkChanged(app);

  std::vector<SearchTarget> targets;
  // Searching the results buffer's own file is refused with an error alert.
  if (r.button == FilesDialogButton::One) {
    if (r.file == ResultsBufferPath(app)) {
      AlertF(AlertKind::Error, kCantSearch, r.file);
      return CommandStatus::Failed;
    }
    targets.push_back({r.file, -1});
  } else {
    targets = SearchTargets(r.list);
  }
  std::unique_ptr<CompiledPattern> pattern = Compile(CurrentSearch().pattern, r.options);
  if (!pattern) return CommandStatus::Failed;
  std::optional<ResultBlock> block = OpenResultsBuffer(app, CurrentSearch().pattern);
  if (!block) return CommandStatus::Failed;
  SearchCounts counts;
  // The result block is finished and the counts shown even when the run was cancelled or failed.
  const SearchRunEnd end = SearchFiles(app, targets, *pattern, *block, counts);
  FinishResultBlock(app, *block);
  ShowStatus(SearchStatusText(counts));
  if (end == SearchRunEnd::Cancelled) return CommandStatus::Cancelled;
  return end == SearchRunEnd::Completed ? CommandStatus::Done : CommandStatus::Failed;
}

CommandStatus HandleReplaceFiles(App& app, CommandNumber) {
  const FilesDialogResult r = RunFilesDialog(app, FilesDialogKind::ReplaceFiles, CursorWord(app));
  if (r.button == FilesDialogButton::Cancel) return CommandStatus::Cancelled;
  ProgramEditHistory().Enter(r.pattern);
  ProgramEditHistory().Enter(r.replacement);
  SetSearchPattern(r.pattern, r.replacement);
  // A replace run goes forwards, and the option stays off afterwards.
  if (SetSearchOptionWord(r.options & ~kSearchBackward)) app.configuration->MarkChanged(app);
  std::unique_ptr<CompiledPattern> pattern = Compile(CurrentSearch().pattern, r.options);
  if (!pattern) return CommandStatus::Failed;

  const std::vector<SearchTarget> targets = r.button == FilesDialogButton::One
                                                ? std::vector<SearchTarget>{{r.file, -1}}
                                                : SearchTargets(r.list);
  ReplaceFilesSettings how;
  how.confirmEachReplacement = (r.options & kSearchConfirmReplacements) != 0;
  how.confirmEachFile = (r.options & kSearchConfirmEachFile) != 0;
  int32_t count = 0;
  ReplaceFilesEnd end;
  {
    // Wrap-around is off only while ReplaceInFiles runs; afterwards the saved flags are back.
    const SearchOptionsOverride noWrap(0, kSearchWrapAround);
    end = ReplaceInFiles(app, targets, *pattern, CurrentSearch().replacement, how, nullptr, count);
  }
  app.frontend.RefreshWindows();
  ShowReplacementCount(count);
  // Any end other than Completed reports Cancelled.
  return end == ReplaceFilesEnd::Completed ? CommandStatus::Done : CommandStatus::Cancelled;
}

// A word that is empty after trimming cancels before the history or the current search changes.
// With into, the hits go into that buffer, otherwise into the results buffer.
CommandStatus SearchReferences(App& app, std::string word, bool touchFiles, FileBuffer* into) {
  word = Trimmed(word);
  if (word.empty()) return CommandStatus::Cancelled;
  ProgramEditHistory().Enter(word);
  SetSearchPattern(word);
  std::unique_ptr<CompiledPattern> pattern = CompileName(CurrentSearch().pattern);
  if (!pattern) return CommandStatus::Failed;
  std::optional<ResultBlock> block = into ? OpenResultBlockIn(*into, CurrentSearch().pattern)
                                          : OpenResultsBuffer(app, CurrentSearch().pattern);
  if (!block) return CommandStatus::Failed;

  SearchCounts counts;
  SearchRunEnd end;
  {
    // A reference search always matches whole words, uses the quick index, includes source links
    // and lists file names and line text. It never lists non-matching lines or ignores case.
    // kSearchTouchFiles follows touchFiles either way.
    const SearchOptionsOverride references(
        kSearchWholeWords | kSearchUseQuickIndex | kSearchIncludeSourceLinks |
            kSearchListFileNames | kSearchListLineText | (touchFiles ? kSearchTouchFiles : 0),
        kSearchFindNonMatching | kSearchIgnoreCase | (touchFiles ? 0 : kSearchTouchFiles));
    end = SearchFiles(app, ProjectSearchTargets(app), *pattern, *block, counts);
  }
  FinishResultBlock(app, *block);
  ShowStatus(SearchStatusText(counts));
  if (end == SearchRunEnd::Cancelled) return CommandStatus::Cancelled;
  return end == SearchRunEnd::Completed ? CommandStatus::Done : CommandStatus::Failed;
}

// Both names are trimmed first. An empty name cancels silently, and equal names show an info alert
// and cancel.
CommandStatus RenameInProject(App& app, const RenameRequest& given) {
  RenameRequest request = given;
  request.oldName = Trimmed(request.oldName);
  request.newName = Trimmed(request.newName);
  if (request.oldName.empty() || request.newName.empty()) return CommandStatus::Cancelled;
  if (request.oldName == request.newName) {
    Alert(AlertKind::Info, kNamesAreSame);
    return CommandStatus::Cancelled;
  }
  std::unique_ptr<CompiledPattern> pattern = CompileName(request.oldName);
  if (!pattern) return CommandStatus::Failed;

  int32_t count = 0;
  ReplaceFilesEnd end;
  {
    // The rename runs as plain, case-sensitive, whole-word replacement of every occurrence,
    // without wrap-around or case preservation. All of these flags return when the scope closes.
    const SearchOptionsOverride rename(kSearchWholeWords | kSearchUseQuickIndex,
                                       kSearchIgnoreCase | kSearchRegularExpressions |
                                           kSearchOneOccurrencePerLine | kSearchPreserveOldCase |
                                           kSearchWrapAround);
    std::optional<ResultBlock> block;
    // The results block opens only when asked for, inside the override. If opening fails, the
    // return still restores the flags.
    if (request.outputResults) {
      block = OpenResultsBuffer(app, request.oldName);
      if (!block) return CommandStatus::Failed;
    }
    ReplaceFilesSettings how;
    how.confirmEachReplacement = request.confirmEachReplacement;
    how.confirmEachFile = request.confirmEachFile;
    end = ReplaceInFiles(app, ProjectSearchTargets(app), *pattern, request.newName, how,
                         block ? &*block : nullptr, count);
    // The count is shown before the block is finished, and the block is finished whatever way the
    // run ended.
    ShowReplacementCount(count);
    if (block) FinishResultBlock(app, *block);
  }
  app.frontend.RefreshWindows();
  return end == ReplaceFilesEnd::Completed ? CommandStatus::Done : CommandStatus::Cancelled;
}

}  // namespace codalith
