#pragma once
// The Search and Replace dialogs: their tables, how their check boxes clear each other, which
// buttons may be pressed, and what closing them answers. The dialog runs on the dialog toolkit,
// so the Qt form, the scripted answers of batch runs and the tests all drive the same rules.
//
// Search: "F&ind:" with "Word"; "Case Sensitive", "Use Regular Expressions", "Wrap Around",
//   "Select When Found", "Whole Words Only"; a "Search" group with "Forward" and "Backward";
//   "Selection" and "Whole File"; buttons "Search", "Cancel", "All", "&Files...".
// Replace: "Old:" with "Word", "New:"; "Case Sensitive", "Use Regular Expressions",
//   "Wrap Around", "One Occurrence/Line", "Whole Words Only", "Preserve Old Case"; a "Search"
//   group with "Selection" and "Whole File"; "Confirm Replacements"; buttons "Replace",
//   "Cancel", "Files...".
//
// Rules:
//   - checking "Wrap Around" clears "Whole File"; checking "Selection" clears "Whole File" and
//     "Wrap Around"; checking "Whole File" clears "Selection" and "Wrap Around" (clearing a box
//     touches nothing else);
//   - "Search", "All" and "Replace" can be pressed only while the pattern field is not empty;
//   - a key bound to Search Forward or Search Backward sets the direction (Search dialog) and
//     closes the dialog as its first button, when that button can be pressed.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/dialog.h"

namespace codalith {

class Frontend;

inline constexpr std::size_t kDialogFieldLength = 255;

enum class SearchDialogKind { Search, Replace };

// The buttons that close a dialog. Cancel also stands for closing the window.
enum class SearchDialogButton { Cancel, Search, All, Files, Replace };

enum class SearchDialogBox {
  CaseSensitive,
  RegularExpressions,
  WrapAround,
  SelectWhenFound,
  WholeWords,
  OneOccurrencePerLine,
  PreserveOldCase,
  ConfirmReplacements,
  Selection,
  WholeFile,
};
inline constexpr std::size_t kSearchDialogBoxCount = 10;

enum class SearchDialogField { Pattern, Replacement };

struct SearchDialogState {
  SearchDialogKind kind = SearchDialogKind::Search;
  std::string pattern;      // "F&ind:" or "Old:"
  std::string replacement;  // "New:" (Replace)
  std::array<bool, kSearchDialogBoxCount> checked{};
  bool backward = false;  // the "Search" group of the Search dialog
  // What "Word" puts into the pattern field: the word at the cursor, widened to whole words.
  std::string cursorWord;
  // The keys whose lookup finds Search Forward and Search Backward (normalized codes).
  std::vector<uint32_t> forwardKeys;
  std::vector<uint32_t> backwardKeys;

  bool Checked(SearchDialogBox box) const { return checked[static_cast<std::size_t>(box)]; }
  void Set(SearchDialogBox box, bool on) { checked[static_cast<std::size_t>(box)] = on; }
};

struct SearchDialogResult {
  SearchDialogButton button = SearchDialogButton::Cancel;
  SearchDialogState state;
};

// The dialog's title, its field labels and its closing buttons in order (the first one is the
// default, and the one the search keys press), with their texts.
const char* SearchDialogTitle(SearchDialogKind kind);
const char* SearchDialogFieldLabel(SearchDialogKind kind, SearchDialogField field);
std::vector<SearchDialogButton> SearchDialogButtons(SearchDialogKind kind);
const char* SearchDialogButtonText(SearchDialogKind kind, SearchDialogButton button);
// The check boxes the dialog shows, in the order it shows them, and their labels.
std::vector<SearchDialogBox> SearchDialogBoxes(SearchDialogKind kind);
const char* SearchDialogBoxLabel(SearchDialogBox box);

// The state a dialog opens with, from the stored option word (kSearch... bits) and whether the
// window's selection makes "Selection" start checked. The Replace dialog's "Wrap Around"
// always starts clear; its "Whole File" starts checked when "Selection" does not.
SearchDialogState StartSearchDialog(SearchDialogKind kind, uint32_t options,
                                    std::string_view pattern, std::string_view replacement,
                                    bool selectionApplies);
// The option word with the dialog's options stored into it: only the bits the dialog shows.
// The Replace dialog's "Wrap Around" is for one run and is never stored.
uint32_t StoreSearchDialogOptions(const SearchDialogState& state, uint32_t options);

// Control ids: the first button ("Search" or "Replace") is kOkId, "Cancel" kCancelId.
inline constexpr int32_t kSearchAllId = 3;
inline constexpr int32_t kSearchFilesId = 4;
inline constexpr int32_t kSearchPatternId = 101;
inline constexpr int32_t kSearchWordId = 102;
inline constexpr int32_t kSearchReplacementId = 103;
inline constexpr int32_t kSearchDirectionId = 104;  // the radio group Forward / Backward
inline constexpr int32_t SearchDialogBoxId(SearchDialogBox box) {
  return 110 + static_cast<int32_t>(box);
}

// One showing of the dialog: its table and data block, filled from `start`, and the answer
// read back from them once the dialog has closed.
class SearchDialogRun {
 public:
  explicit SearchDialogRun(const SearchDialogState& start);
  SearchDialogRun(const SearchDialogRun&) = delete;
  SearchDialogRun& operator=(const SearchDialogRun&) = delete;

  const DialogTemplate& dialogTemplate() const { return template_; }
  DialogData data();
  // The answer for a dialog that closed with the control `closedWith`.
  SearchDialogResult Result(int32_t closedWith) const;

 private:
  int32_t Event(Dialog& d, DialogEvent event, DialogEventArgs& args);

  SearchDialogState start_;
  DialogTemplate template_;
  std::string pattern_, replacement_;
  std::array<int32_t, kSearchDialogBoxCount> boxes_{};
  int32_t backward_ = 0;
};

// Shows the dialog through `frontend`; Cancel when it was cancelled or could not be shown.
SearchDialogResult RunSearchDialog(Frontend& frontend, const SearchDialogState& start);

}  // namespace codalith
