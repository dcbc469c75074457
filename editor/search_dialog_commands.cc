// Search... and Replace...: the dialogs through the front end, then what their buttons ask for.

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/alerts.h"
#include "base/command_numbers.h"
#include "base/edit_history.h"
#include "buffers/edit_bracket.h"
#include "buffers/line_store.h"
#include "core/app.h"
#include "editor/caret_placement.h"
#include "editor/editing_commands.h"
#include "editor/replace_confirmation.h"
#include "editor/results_buffer.h"
#include "editor/search_commands.h"
#include "search/pattern_match.h"
#include "search/replace_run.h"
#include "search/search_dialog.h"
#include "search/search_options.h"
#include "view/document_window.h"

namespace codalith {

namespace {

using Box = SearchDialogBox;
using Button = SearchDialogButton;

// The keys a lookup resolves to `command` (a key bound twice belongs to its first pair).
std::vector<uint32_t> KeysFinding(const App& app, CommandNumber command) {
  std::vector<uint32_t> keys;
  for (uint32_t key : app.keys.KeysForCommand(command))
    if (app.keys.CommandForKey(key) == command) keys.push_back(key);
  return keys;
}

// The selection's lines, [first line, last line + 1).
std::pair<int32_t, int32_t> SelectionLines(DocumentWindow& w) {
  FileBuffer& b = w.Buffer();
  const EditRange r = NormalizeRange(b, w.selection.range);
  return {r.lnFirst, std::min(r.lnLast + 1, LineCount(b))};
}

std::unique_ptr<CompiledPattern> CompileCurrent() {
  const SearchState& s = CurrentSearch();
  std::unique_ptr<CompiledPattern> pattern;
  const PatternOptions options{.regularExpression = s.options.Has(kSearchRegularExpressions),
                               .foldCase = s.options.Has(kSearchIgnoreCase),
                               .wholeWords = s.options.Has(kSearchWholeWords)};
  if (CompilePattern(s.pattern, options, pattern) != PatternStatus::Ok) return nullptr;
  return pattern;
}

// Shows the dialog. On any close but Cancel the texts become current (and enter the edit
// history) and the options the dialog shows are stored.
std::optional<SearchDialogResult> RunSearchDialog(App& app, DocumentWindow& w,
                                                  SearchDialogKind kind) {
  if (EnsureSearchListingOptions()) app.configuration->MarkChanged(app);
  const SearchState& s = CurrentSearch();
  SearchDialogState start = StartSearchDialog(
      kind, s.options.flags, s.pattern.empty() ? ProgramEditHistory().Front() : s.pattern,
      s.replacement, SelectionScopeApplies(w));
  GetSelectedWord(w, start.cursorWord, /*select=*/false, /*widen=*/true, kMaxDialogWordLength);
  start.forwardKeys = KeysFinding(app, kCmdSearchForward);
  start.backwardKeys = KeysFinding(app, kCmdSearchBackward);

  const std::optional<SearchDialogResult> result = RunSearchDialog(app.frontend, start);
  if (result->button == Button::Cancel) return std::nullopt;
  const SearchDialogState& st = result->state;
  // Only "Files..." closes with an empty pattern field; the current pattern then stays.
  if (!st.pattern.empty()) {
    ProgramEditHistory().Enter(st.pattern);
    if (kind == SearchDialogKind::Replace) {
      ProgramEditHistory().Enter(st.replacement);
      SetSearchPattern(st.pattern, st.replacement);
    } else {
      SetSearchPattern(st.pattern);
    }
  }
  if (SetSearchOptionWord(StoreSearchDialogOptions(st, CurrentSearch().options.flags)))
    app.configuration->MarkChanged(app);
  return result;
}

// "All": every matching line of the file, or of the selection's lines, into a new block of
// the results buffer.
CommandStatus ListAllMatches(App& app, DocumentWindow& w, bool selectionOnly) {
  FileBuffer& b = w.Buffer();
  if (IsResultsBuffer(app, b)) {
    AlertF(AlertKind::Error, kCantSearch, b.name);
    return CommandStatus::Failed;
  }
  std::unique_ptr<CompiledPattern> pattern = CompileCurrent();
  if (!pattern) return CommandStatus::Failed;
  const auto [first, limit] =
      selectionOnly ? SelectionLines(w) : std::pair<int32_t, int32_t>{0, LineCount(b)};
  std::optional<ResultBlock> block = OpenResultsBuffer(app, CurrentSearch().pattern);
  if (!block) return CommandStatus::Failed;
  uint32_t found = 0;
  const bool complete =
      SearchBufferLines(app, b, first, limit, *pattern, ListedLines::Matching, *block, found);
  FinishResultBlock(app, *block);
  ShowStatusF("%u Matches", found);
  return complete ? CommandStatus::Done : CommandStatus::Failed;
}

}  // namespace

CommandStatus HandleSearchDialog(App& app, CommandNumber) {
  DocumentWindow* w = app.windows.current();
  if (w == nullptr) return CommandStatus::Failed;
  const std::optional<SearchDialogResult> result =
      RunSearchDialog(app, *w, SearchDialogKind::Search);
  if (!result) return CommandStatus::Cancelled;
  const SearchDialogState& st = result->state;
  if (result->button == Button::Files) {
    QueueCommand(app, kCmdSearchFiles);
    return CommandStatus::Done;
  }
  if (result->button == Button::All) return ListAllMatches(app, *w, st.Checked(Box::Selection));

  // The one-shot range is set only for a search that will use it at once.
  if (st.Checked(Box::Selection)) {
    CurrentSearch().oneShotRange = SelectionLines(*w);
  } else if (st.Checked(Box::WholeFile)) {
    // The cursor goes to the start of the file, and the search covers the whole file from its
    // very first character: a search from a bare cursor would start one character on and miss
    // a match there, which is not what "Whole File" promises. Backwards it starts at the end.
    MoveCaret(*w, 0, 0, CaretMove::Place);
    CurrentSearch().oneShotRange = std::make_pair(0, LineCount(w->Buffer()));
  }
  return SearchCurrent(app, CurrentSearch().pattern) ? CommandStatus::Done : CommandStatus::Failed;
}

CommandStatus HandleReplaceDialog(App& app, CommandNumber) {
  DocumentWindow* w = app.windows.current();
  if (w == nullptr) return CommandStatus::Failed;
  const std::optional<SearchDialogResult> result =
      RunSearchDialog(app, *w, SearchDialogKind::Replace);
  if (!result) return CommandStatus::Cancelled;
  // A replace run always goes forwards, and the option stays off afterwards.
  if (SetSearchOptionBits(kSearchBackward, false)) app.configuration->MarkChanged(app);
  if (result->button == Button::Files) {
    QueueCommand(app, kCmdReplaceFiles);
    return CommandStatus::Done;
  }
  const SearchDialogState& st = result->state;
  std::unique_ptr<CompiledPattern> pattern = CompileCurrent();
  if (!pattern) return CommandStatus::Failed;

  FileBuffer& b = w->Buffer();
  const SearchState& s = CurrentSearch();
  int32_t first = 0;
  int32_t limit = LineCount(b);
  if (st.Checked(Box::Selection)) {
    std::tie(first, limit) = SelectionLines(*w);
  } else if (!st.Checked(Box::WholeFile)) {
    first = std::min(NormalizeRange(b, w->selection.range).lnFirst, limit);
  }
  // "Wrap Around" belongs to this run alone (it is never stored): after the lines from the
  // cursor's line to the end, the run goes on over the lines before it.
  const bool wrap = st.Checked(Box::WrapAround) && !st.Checked(Box::Selection) &&
                    !st.Checked(Box::WholeFile) && first > 0;

  ReplaceSettings settings;
  settings.useRegularExpressions = s.options.Has(kSearchRegularExpressions);
  settings.preserveOldCase = s.options.Has(kSearchPreserveOldCase);
  settings.oneOccurrencePerLine = s.options.Has(kSearchOneOccurrencePerLine);
  ReplaceConfirmation confirmation(app);
  if (s.options.Has(kSearchConfirmReplacements)) {
    settings.confirm = [&confirmation, w](FileBuffer&, int32_t line, int32_t start, int32_t end) {
      return confirmation.Ask(*w, line, start, end);
    };
  }
  int32_t count = 0;
  ReplaceOutcome outcome;
  {
    // Both parts of a wrapped run are one step for Undo.
    std::optional<EditBracket> whole;
    if (wrap && !whole.emplace(b).ok()) return CommandStatus::Failed;
    outcome = ReplaceInBuffer(b, first, limit, *pattern, s.replacement, settings, count);
    if (wrap && outcome == ReplaceOutcome::Done) {
      int32_t more = 0;
      outcome = ReplaceInBuffer(b, 0, first, *pattern, s.replacement, settings, more);
      count += more;
    }
    if (whole && !whole->End()) {
      count = 0;
      outcome = ReplaceOutcome::Failed;
    }
  }
  ShowStatus("");
  app.frontend.RefreshWindows();
  if (outcome == ReplaceOutcome::BadReplacement || outcome == ReplaceOutcome::Failed)
    return CommandStatus::Failed;
  // The count is what the buffer holds now, also when the run stopped early.
  if (count > 0) {
    ShowStatusF("%d replacements", count);
  } else {
    ShowStatus("No replacements");
  }
  if (outcome == ReplaceOutcome::Cancelled) return CommandStatus::Cancelled;
  return outcome == ReplaceOutcome::Done ? CommandStatus::Done : CommandStatus::Failed;
}

}  // namespace codalith
