#pragma once
// The replace run over a range of a buffer's lines: every match of a compiled pattern is
// replaced by the expansion of a replacement text, inside one edit bracket, so that undo takes
// the whole run back as one step.
//
// Guarantees:
//   - progress: after an empty match the run moves one character on, and an empty match right
//     where the previous replacement ended is not taken, so every run ends;
//   - `count` is what the buffer really holds afterwards: the replacements kept when the run
//     stops early, 0 when the bracket failed and the buffer was put back;
//   - no line is cut: a replacement that would make its line kMaxReplacedLine bytes or longer
//     is not made and the run ends there (the line keeps the replacements made before it).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "search/pattern.h"

namespace codalith {

struct FileBuffer;

inline constexpr int32_t kMaxReplacedLine = 2040;

enum class ReplaceAnswer { Yes, No, Cancel, All };

// Asked before each replacement while confirmation is on; the match is `line`, [start, end),
// and the lines before it already hold the replacements made so far.
using ReplaceConfirm =
    std::function<ReplaceAnswer(FileBuffer& buffer, int32_t line, int32_t start, int32_t end)>;

struct ReplaceSettings {
  bool useRegularExpressions = false;
  bool preserveOldCase = false;
  bool oneOccurrencePerLine = false;
  ReplaceConfirm confirm;  // empty: replace without asking
  // Called once for each line about to get its first replacement, with the line's index and
  // its text as it was before the run. Answering false stops the run (LineListingFailed).
  std::function<bool(int32_t line, std::string_view text)> beforeLine;
};

enum class ReplaceOutcome {
  Done,
  Cancelled,          // "Cancel" was answered; what was replaced before stays
  LineTooLong,        // stopped at a line that would have grown too long; earlier work stays
  LineListingFailed,  // beforeLine answered false; earlier work stays
  BadReplacement,     // the replacement did not compile (message shown); nothing changed
  Failed,             // the bracket could not open or failed (reported); nothing changed
};

// Replaces over lines [firstLine, limitLine), always forwards (pattern.forward is set). When
// the run stops early (LineTooLong, Cancelled, LineListingFailed), `stopLine` (when given)
// receives the line it stopped at.
ReplaceOutcome ReplaceInBuffer(FileBuffer& buffer, int32_t firstLine, int32_t limitLine,
                               CompiledPattern& pattern, std::string_view replacementText,
                               const ReplaceSettings& settings, int32_t& count,
                               int32_t* stopLine = nullptr);

// The message for a run that stopped at a line that would have grown too long: which line
// (counted from 1) of which file, and why.
std::string LineTooLongMessage(std::string_view fileName, int32_t line);

}  // namespace codalith
