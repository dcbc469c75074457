/*
 * Keeps the shared list of strings typed into edit fields, most recent first. Enter is the single
 * gate that keeps the invariants (no empties, no near-duplicates, at most the limit), so Recall
 * and Assign both go through it. Recall steps through the history by rotating the list and showing
 * its front. FileForm and ReadFileForm turn the list into a string list's file form and back for
 * the workspace file.
 */
#include "base/edit_history.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "base/stringlist.h"

namespace codalith {

namespace {

// Strips every leading underscore: "__Open" becomes "Open" and "___" becomes empty.
std::string_view WithoutLeadingUnderscores(std::string_view s) {
  while (!s.empty() && s.front() == '_') s.remove_prefix(1);
  return s;
}

bool SameEntry(std::string_view a, std::string_view b) {
  a = WithoutLeadingUnderscores(a);
  b = WithoutLeadingUnderscores(b);
  // Case-insensitive comparison of the stripped texts, so "_Find" and "find" count as one entry.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

void EditHistory::Enter(std::string_view text) {
  if (text.empty()) return;
  auto held = std::find_if(entries_.begin(), entries_.end(),
                           [&](const std::string& e) { return SameEntry(e, text); });
  // The old entry is erased before the insert so the new spelling takes its place at the front,
  // e.g. entering "FIND" over "_find".
  if (held != entries_.end()) entries_.erase(held);
  entries_.insert(entries_.begin(), std::string(text));
  // Only the oldest entry, at the back, is dropped once the count passes kEditHistoryLimit.
  if (entries_.size() > kEditHistoryLimit) entries_.resize(kEditHistoryLimit);
}

std::string EditHistory::Recall(std::string_view current, bool up) {
  // Membership is tested loosely, but the rotation test below is exact. A field holding "ABC"
  // while the front is "abc" enters nothing and rotates nothing, so "abc" is shown.
  if (!current.empty() && std::none_of(entries_.begin(), entries_.end(),
                                       [&](const std::string& e) { return SameEntry(e, current); }))
    Enter(current);
  // With entries [a, b, c] and current "a": Up gives [b, c, a] and shows "b"; Down gives [c, a, b]
  // and shows "c".
  if (!entries_.empty() && entries_.front() == current) {
    if (up) {
      std::rotate(entries_.begin(), entries_.begin() + 1, entries_.end());
    } else {
      std::rotate(entries_.rbegin(), entries_.rbegin() + 1, entries_.rend());
    }
  }
  return Front();
}

void EditHistory::Assign(const std::vector<std::string>& newestFirst) {
  entries_.clear();
  // Entering oldest first leaves the newest at the front. A later duplicate replaces an earlier
  // one, and the oldest entries are the ones cut at the limit.
  for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it) Enter(*it);
}

std::string EditHistory::FileForm() const {
  std::optional<StringList> list = StringList::Create(0, entries_.size());
  std::vector<std::uint8_t> out;
  // Any failure while building the list gives an empty string rather than a partial one.
  if (!list) return {};
  for (const std::string& e : entries_)
    if (!list->Append(e, 0)) return {};
  if (!list->AppendFileForm(out)) return {};
  return std::string(out.begin(), out.end());
}

bool EditHistory::ReadFileForm(std::string_view bytes) {
  StringList list;
  // An empty or unreadable block returns before Assign, so the history stays as it was.
  if (bytes.empty() || list.ReadFileForm(bytes) != StringListReadStatus::Ok) return false;
  std::vector<std::string> entries;
  for (std::size_t i = 0; i < list.Count(); ++i) entries.emplace_back(list.String(i));
  Assign(entries);
  return true;
}

EditHistory& ProgramEditHistory() {
  // Created on first call and shared by every caller for the rest of the run.
  static EditHistory history;
  return history;
}

}  // namespace codalith
