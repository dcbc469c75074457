/*
 * Runs one replace over a range of lines. The replacement is compiled first. Then, inside one edit
 * bracket, each line is read into a working copy and matched forwards from a moving position, and
 * each accepted match is expanded and spliced into the copy. The copy reaches the buffer through
 * `flush`: once at the end of each line, and before every confirmation question. The count is set
 * only after the bracket has ended.
 */
#include "search/replace_run.h"

#include <algorithm>
#include <string>

#include "base/alerts.h"
#include "base/format.h"
#include "buffers/edit_bracket.h"
#include "buffers/line_store.h"
#include "search/pattern_match.h"
#include "search/replacement.h"

namespace codalith {

namespace {

constexpr char kLineTooLongFormat[] =
    "Replacing stopped at line %d of %s: the line would pass the limit of %d characters.";

// Bytes of the UTF-8 character at `i` (1 for a stray byte, 1 at or past the end).
int32_t CharLength(const std::string& text, int32_t i) {
  // UTF-8 continuation bytes have the form 10xxxxxx. Counting them after the lead byte gives 3 for
  // a three-byte character, so a one-character step never lands inside a character.
  if (i < 0 || static_cast<std::size_t>(i) >= text.size()) return 1;
  int32_t n = 1;
  while (static_cast<std::size_t>(i + n) < text.size() &&
         (static_cast<uint8_t>(text[static_cast<std::size_t>(i + n)]) & 0xC0) == 0x80)
    ++n;
  return n;
}

}  // namespace

ReplaceOutcome ReplaceInBuffer(FileBuffer& buffer, int32_t firstLine, int32_t limitLine,
                               CompiledPattern& pattern, std::string_view replacementText,
                               const ReplaceSettings& settings, int32_t& count, int32_t* stopLine) {
  count = 0;
  ReplacementList list;
  if (!CompileReplacement(pattern, replacementText, settings.useRegularExpressions, list)) {
    Alert(AlertKind::Error, kReplacementErrorMessage);
    return ReplaceOutcome::BadReplacement;
  }
  EditBracket edit(buffer);
  if (!edit.ok()) return ReplaceOutcome::Failed;

  ReplaceOutcome outcome = ReplaceOutcome::Done;
  bool confirming = static_cast<bool>(settings.confirm);
  int32_t replaced = 0;
  std::string work;
  std::string original;  // the line before its replacements, for beforeLine
  std::string expansion;
  firstLine = std::max(firstLine, 0);
  limitLine = std::min(limitLine, LineCount(buffer));
  for (int32_t ln = firstLine; ln < limitLine && outcome == ReplaceOutcome::Done; ++ln) {
    if (!GetLineBytes(buffer, ln, work)) {
      EditFailure(kEditDiskRead);
      break;
    }
    if (settings.beforeLine) original = work;
    bool dirty = false;
    // Writes the working copy only when it holds replacements not yet written. False means the
    // buffer did not take the line.
    auto flush = [&]() {
      if (dirty && !ReplaceLine(buffer, ln, work)) return false;
      dirty = false;
      return true;
    };
    int32_t pos = 0;
    int32_t lastEnd = -1;  // where the previous replacement in this line ended
    bool listed = false;   // beforeLine was told about this line
    bool failed = false;
    while (static_cast<std::size_t>(pos) <= work.size()) {
      pattern.forward = true;
      pattern.matchStart = pos;
      // `work` changes as replacements are made, so the cut is taken again for every search.
      const std::size_t length = std::min<std::size_t>(work.size(), kMaxMatchLineLength);
      if (!MatchLine(pattern, work.data(), length)) break;
      const int32_t ms = pattern.matchStart;
      const int32_t me = std::max(pattern.matchEnd, ms);
      // For example, `a*` on "aab" replaced by "-": the match "aa" becomes "-", leaving "-b" with
      // lastEnd 1. The empty match at 1 is then skipped, so no second "-" is put before "b".
      if (ms == me && ms == lastEnd) {  // an empty match where the last replacement ended
        pos = ms + CharLength(work, ms);
        continue;
      }
      if (confirming) {
        // Flushing first lets the callback see this line's earlier replacements in the buffer.
        if (!flush()) {
          failed = true;
          break;
        }
        const ReplaceAnswer answer = settings.confirm(buffer, ln, ms, me);
        if (answer == ReplaceAnswer::Cancel) {
          outcome = ReplaceOutcome::Cancelled;
          break;
        }
        if (answer == ReplaceAnswer::No) {
          // An answer of No leaves the match in place and searches again one character past its
          // start.
          pos = ms + CharLength(work, ms);
          continue;
        }
        if (answer == ReplaceAnswer::All) confirming = false;
      }
      expansion.clear();
      ExpandReplacement(list, pattern, work, ms, me, settings.preserveOldCase, expansion);
      const std::size_t newLength =
          work.size() - static_cast<std::size_t>(me - ms) + expansion.size();
      // The check comes before beforeLine and the splice, so a replacement that is not made leaves
      // neither a listing nor a change.
      if (newLength >= static_cast<std::size_t>(kMaxReplacedLine)) {
        outcome = ReplaceOutcome::LineTooLong;
        break;
      }
      if (!listed && settings.beforeLine) {
        if (!settings.beforeLine(ln, original)) {
          outcome = ReplaceOutcome::LineListingFailed;
          break;
        }
      }
      listed = true;
      work.replace(static_cast<std::size_t>(ms), static_cast<std::size_t>(me - ms), expansion);
      dirty = true;
      ++replaced;
      if (settings.oneOccurrencePerLine) break;
      // Searching resumes after the inserted text, so an expansion that contains the pattern is
      // never matched again.
      pos = ms + static_cast<int32_t>(expansion.size());
      lastEnd = pos;
      // This step may take pos past work.size(), which ends the loop.
      if (ms == me) pos += CharLength(work, pos);
    }
    // The line's replacements are written even when the run stopped inside this line.
    if (failed || !flush()) break;
    if (outcome != ReplaceOutcome::Done && stopLine) *stopLine = ln;
  }
  if (!edit.End()) return ReplaceOutcome::Failed;  // the buffer is as it was
  count = replaced;
  return outcome;
}

std::string LineTooLongMessage(std::string_view fileName, int32_t line) {
  // The limit shown is kMaxReplacedLine minus one, because a replaced line must stay shorter than
  // kMaxReplacedLine.
  return Format(kLineTooLongFormat, line + 1, fileName, kMaxReplacedLine - 1);
}

}  // namespace codalith
