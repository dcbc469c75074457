#pragma once
// The program-wide edit history: the strings typed into edit fields, most recent first. The
// search and replace fields offer them again (the prompts start with the most recent one, and
// Up and Down step through them); Search Forward for Selection, Load Search String and the
// other commands that make a pattern current enter it too. The workspace file saves it.
//
// Invariants: at most kEditHistoryLimit entries, none empty, no two equal when compared
// without regard to letter case and leading underscores.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace codalith {

inline constexpr std::size_t kEditHistoryLimit = 19;

class EditHistory {
 public:
  // Enters a typed string: an entry that equals it (ignoring case and leading underscores)
  // moves to the front and takes its spelling; otherwise it is inserted at the front and the
  // oldest entry beyond the limit is dropped. Empty strings are not entered.
  void Enter(std::string_view text);

  // Up (older) and Down (newer) in an edit field holding `current`: `current` is entered
  // first when the history does not hold it; when it equals the front entry exactly, Up
  // moves the front entry to the end and Down the last entry to the front. The result is the
  // front entry, which the field then shows (empty when the history is empty).
  std::string Recall(std::string_view current, bool up);

  const std::vector<std::string>& Entries() const { return entries_; }
  std::string Front() const { return entries_.empty() ? std::string() : entries_.front(); }
  // Replaces the entries (a workspace being read), keeping the invariants.
  void Assign(const std::vector<std::string>& newestFirst);
  // The entries as the workspace file's dialog history keeps them: a string list in its file
  // form (base/stringlist.h), newest first. Reading a block that is not one changes nothing.
  std::string FileForm() const;
  bool ReadFileForm(std::string_view bytes);
  void Clear() { entries_.clear(); }

 private:
  std::vector<std::string> entries_;
};

// The one history every edit field shares.
EditHistory& ProgramEditHistory();

}  // namespace codalith
