/*
 * Searches the current window and runs the search commands that act on it. SearchCurrent picks
 * where to start (the one-shot range, the selection start going backwards, or past the selection
 * or cursor going forwards), compiles the current pattern with the stored options, calls
 * FindWithWrap and shows the match. The search-again and search-for-selection commands first set
 * the Backward option and, for the latter, take the pattern from GetSelectedWord. Go To Line and
 * Renumber act on the same window, and the moves record positions before and after.
 */
#include "editor/search_commands.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>

#include "base/alerts.h"
#include "base/command_numbers.h"
#include "base/edit_history.h"
#include "base/prompt_box.h"
#include "base/status_bar.h"
#include "buffers/edit_bracket.h"
#include "buffers/line_store.h"
#include "buffers/text_units.h"
#include "core/app.h"
#include "core/main_loop.h"
#include "editor/caret_placement.h"
#include "editor/editing_commands.h"
#include "editor/jump_history.h"
#include "editor/renumber_dialog.h"
#include "search/find.h"
#include "search/pattern_match.h"
#include "search/renumber.h"
#include "search/search_options.h"
#include "view/document_window.h"

namespace codalith {

namespace {

std::string LineOf(FileBuffer& buffer, int32_t line) {
  std::string text;
  GetLineBytes(buffer, line, text);
  return text;
}

// The index is capped at the length; for example, 9 on a 5-byte line gives 5.
uint32_t ClampIndex(uint32_t index, std::size_t length) {
  return static_cast<uint32_t>(std::min<std::size_t>(index, length));
}

// Past the end this is false, so the word scans stop at the line's end.
bool IsWord(const std::string& text, uint32_t i) {
  return i < text.size() && IsWordByte(static_cast<uint8_t>(text[i]));
}

std::function<bool()> CancelCheck(App& app) {
  return [&app]() { return app.loop != nullptr && app.loop->UserBreakPressed(); };
}

void ShowMatch(DocumentWindow& w, int32_t line, int32_t start, int32_t end, bool select) {
  MoveCaret(w, line, static_cast<uint32_t>(start), CaretMove::Place);
  // The match is selected only when asked and when it is not empty; otherwise the caret sits at
  // its start.
  if (select && end > start) MoveCaret(w, line, static_cast<uint32_t>(end), CaretMove::Extend);
}

std::optional<int64_t> ParseLineNumber(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // Ten digits at most keeps `v` within int64_t. For example, " 42 " gives 42, while "0" and
  // "3000000000" give nullopt.
  if (text.empty() || text.size() > 10) return std::nullopt;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v < 1 || v > 2147483647) return std::nullopt;
  return v;
}

}  // namespace

bool SelectionScopeApplies(const DocumentWindow& w) {
  // A column selection always applies, and so does a selection over more than one line. A one-line
  // selection applies only when it starts at 0 and runs past the line's length, for example 0 to 9
  // on an 8-byte line.
  if (w.selection.column()) return true;
  const EditRange r = NormalizeRange(w.Buffer(), w.selection.range);
  if (!r.fExtended) return false;
  if (r.lnLast > r.lnFirst) return true;
  return r.ichFirst == 0 && r.ichLim > LineLength(w.Buffer(), r.lnFirst);
}

bool GetSelectedWord(DocumentWindow& window, std::string& out, bool select, bool widen,
                     std::size_t maxLength) {
  out.clear();
  FileBuffer& b = window.Buffer();
  const EditRange& r = window.selection.range;
  const std::string text = LineOf(b, r.lnFirst);
  uint32_t first;
  uint32_t lim;
  // This path is taken only for a one-line, non-column selection that is non-empty after clamping
  // to the line.
  if (r.fExtended && r.lnFirst == r.lnLast && !window.selection.column() &&
      ClampIndex(r.ichLim, text.size()) > ClampIndex(r.ichFirst, text.size())) {
    first = ClampIndex(r.ichFirst, text.size());
    lim = ClampIndex(r.ichLim, text.size());
    if (widen) {
      while (first > 0 && IsWord(text, first - 1)) --first;
      while (IsWord(text, lim)) ++lim;
    }
  } else {
    // For "foo bar" with the cursor on the space (3), lim stays 3 and first goes back to 0, giving
    // "foo".
    const uint32_t i = ClampIndex(r.ichFirst, text.size());
    lim = i;
    if (IsWord(text, i)) {
      while (IsWord(text, lim)) ++lim;
    }
    first = i;
    while (first > 0 && IsWord(text, first - 1)) --first;
  }
  while (lim > first && (text[lim - 1] == ' ' || text[lim - 1] == '\t')) --lim;
  if (lim <= first) return false;
  // Cutting to maxLength can make `out` shorter than first..lim, so the selection below uses
  // out.size().
  out =
      std::string(CutAtCharBoundary(std::string_view(text).substr(first, lim - first), maxLength));
  if (out.empty()) return false;
  if (select) {
    MoveCaret(window, r.lnFirst, first, CaretMove::Place);
    MoveCaret(window, window.selection.range.lnFirst, first + static_cast<uint32_t>(out.size()),
              CaretMove::Extend);
  }
  return true;
}

bool SearchCurrent(App& app, std::string_view patternText) {
  DocumentWindow* w = app.windows.current();
  if (w == nullptr) return false;
  FileBuffer& b = w->Buffer();
  SearchState& s = CurrentSearch();
  const SearchOptions opts = s.options;
  const bool backward = opts.Has(kSearchBackward);

  int32_t first = 0;
  int32_t limit = LineCount(b);
  int32_t line;
  int32_t start;
  const EditRange r = w->selection.range;
  // The one-shot range serves this one search and is cleared at once.
  if (s.oneShotRange) {
    first = std::max(s.oneShotRange->first, 0);
    limit = std::min(s.oneShotRange->second, limit);
    s.oneShotRange.reset();
    line = first;
    start = 0;
    if (backward) {  // from the end of the range's last line
      // Backwards, the search starts at the end of the range's last line, capped at
      // kMaxMatchLineLength. For an empty range it starts at `first`.
      line = std::max(limit - 1, first);
      start = static_cast<int32_t>(std::min<uint32_t>(LineLength(b, line), kMaxMatchLineLength));
    }
  } else if (backward) {
    // Backwards, the search starts at the selection's start, so the selected match is not found
    // again.
    line = r.lnFirst;
    start = static_cast<int32_t>(ClampIndex(r.ichFirst, LineLength(b, line)));
  } else {
    // Forwards, the search starts at the selection's end.
    line = r.lnLast;
    const std::string text = LineOf(b, line);
    uint32_t from = ClampIndex(r.ichLim, text.size());
    // From a bare cursor the search starts one character on, so that a match at the cursor
    // itself (the one just found, when Select When Found is off) is not found again.
    if (!r.fExtended) from = from < text.size() ? NextCharIndex(text, from) : from + 1;
    start = static_cast<int32_t>(std::min<uint32_t>(from, kMaxMatchLineLength));
  }

  std::unique_ptr<CompiledPattern> pattern;
  const PatternOptions patternOptions{.regularExpression = opts.Has(kSearchRegularExpressions),
                                      .foldCase = opts.Has(kSearchIgnoreCase),
                                      .wholeWords = opts.Has(kSearchWholeWords)};
  // A pattern that fails to compile returns false without the "not found" message.
  if (CompilePattern(patternText, patternOptions, pattern) != PatternStatus::Ok) return false;
  pattern->forward = !backward;

  std::string_view shown = patternText;
  // A leading '?' is dropped only from the status text; the search uses the full pattern.
  if (!shown.empty() && shown.front() == '?') shown.remove_prefix(1);
  ShowStatusF("Searching for %s", std::string(shown));
  int32_t end = 0;
  const FindResult result = FindWithWrap(b, first, limit, line, start, end, *pattern,
                                         opts.Has(kSearchWrapAround), CancelCheck(app));
  ShowStatus("");
  switch (result) {
    case FindResult::Found:
      // The position is recorded before and after the move, so the jump history holds both places.
      RecordCurrentPosition(app);
      ShowMatch(*w, line, start, end, opts.Has(kSearchSelectWhenFound));
      RecordCurrentPosition(app);
      return true;
    case FindResult::NotFound:
      ShowStatus(kPatternNotFound);
      HoldStatusMessage();
      PlaySound(kSoundError);
      return false;
    case FindResult::ReadFailed:
      AlertF(AlertKind::Error, "Operation failed: %s", EditFailureText(kEditDiskRead));
      return false;
    case FindResult::Cancelled:
      return false;
  }
  // This is reached only for a value outside the cases above.
  return false;
}

CommandStatus HandleSearchAgain(App& app, CommandNumber command) {
  // The configuration is marked changed only when setting the Backward bit reports a change.
  if (SetSearchOptionBits(kSearchBackward, command == kCmdSearchBackward))
    app.configuration->MarkChanged(app);
  const std::string pattern = CurrentSearch().pattern;
  if (pattern.empty()) {
    ShowStatus(kNoSearchPattern);
    PlaySound(kSoundWarning);
    return CommandStatus::Failed;
  }
  return SearchCurrent(app, pattern) ? CommandStatus::Done : CommandStatus::Failed;
}

CommandStatus HandleSearchForSelection(App& app, CommandNumber command) {
  DocumentWindow* w = app.windows.current();
  if (w == nullptr) return CommandStatus::Failed;
  // Load Search String only sets the pattern. It neither selects the word nor searches.
  const bool load = command == kCmdLoadSearchString;
  std::string word;
  if (!GetSelectedWord(*w, word, !load, /*widen=*/false, kMaxSelectedWordLength)) {
    ShowStatus(kNoSearchPattern);
    PlaySound(kSoundWarning);
    return CommandStatus::Failed;
  }
  // The history gets the word cut to kMaxSearchStringLength, while the pattern keeps the whole
  // word, up to kMaxSelectedWordLength.
  ProgramEditHistory().Enter(CutAtCharBoundary(word, kMaxSearchStringLength));
  SetSearchPattern(word);
  if (load) return CommandStatus::Done;
  if (SetSearchOptionBits(kSearchBackward, command == kCmdSearchBackwardForSelection))
    app.configuration->MarkChanged(app);
  return SearchCurrent(app, CurrentSearch().pattern) ? CommandStatus::Done : CommandStatus::Failed;
}

CommandStatus HandleGoToLine(App& app, CommandNumber) {
  DocumentWindow* w = app.windows.current();
  if (w == nullptr) return CommandStatus::Failed;
  const int32_t current = w->selection.range.lnFirst;
  // The prompt starts with the current line, numbered from 1.
  std::optional<std::string> answer = std::to_string(current + 1);
  if (!AskStringTitled(app.frontend, "Go To", "Go to Line:", *answer))
    return CommandStatus::Cancelled;
  const auto number = ParseLineNumber(*answer);
  if (!number) {
    PlaySound(kSoundWarning);
    return CommandStatus::Failed;
  }
  // A number past the end goes to the last line; for example, 500 in a 100-line buffer gives index
  // 99.
  const int32_t line =
      static_cast<int32_t>(std::min<int64_t>(*number - 1, LastLineIndex(w->Buffer())));
  RecordCurrentPosition(app);
  MakeLineVisible(*w, line);
  MoveCaret(*w, line, 0, CaretMove::Place);
  RecordCurrentPosition(app);
  return CommandStatus::Done;
}

CommandStatus HandleRenumber(App& app, CommandNumber) {
  DocumentWindow* w = app.windows.current();
  if (w == nullptr) return CommandStatus::Failed;
  RenumberSettings settings;
  if (!RunRenumberDialog(settings)) return CommandStatus::Cancelled;

  FileBuffer& b = w->Buffer();
  RenumberRange range;
  // Without a selection the range runs to the last line, and the other fields keep their defaults.
  range.lastLine = LastLineIndex(b);
  if (w->selection.column()) {
    const EditRange& r = w->selection.range;
    range.firstLine = r.lnFirst;
    range.lastLine = r.lnLast;
    const int32_t xLeft = w->selection.xLeft;
    const int32_t xRight = w->selection.xRight;
    // The column's pixel edges become byte indices line by line. The lambda holds `w`, so the
    // window must stay open while RenumberLines runs.
    range.columns = [w, xLeft, xRight](int32_t line) {
      return std::make_pair(w->XToIndex(line, xLeft), w->XToIndex(line, xRight));
    };
  } else if (w->selection.extended()) {
    // The normalized range puts the first and last positions in order.
    const EditRange r = NormalizeRange(b, w->selection.range);
    range.firstLine = r.lnFirst;
    range.lastLine = r.lnLast;
    range.first = r.ichFirst;
    range.lim = r.ichLim;
  }
  return RenumberLines(b, range, settings) ? CommandStatus::Done : CommandStatus::Failed;
}

}  // namespace codalith
