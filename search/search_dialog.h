#pragma once
// The Search and Replace dialogs as plain data: what they show, how their check boxes clear
// each other, which buttons may be pressed, and what closing them answers. The Qt forms
// (ui/search_dialog_form.h) and the scripted answers of batch runs both drive this model, so
// the rules hold the same wherever the dialog is shown.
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

#include "base/dialog_model.h"

namespace codalith {

class EditHistory;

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

class SearchDialogModel final : public DialogModel {
 public:
  // `history` is the edit history the fields recall from and enter into (none: no history).
  explicit SearchDialogModel(SearchDialogState start, EditHistory* history = nullptr);

  const SearchDialogState& state() const { return state_; }

  // Texts are cut to kDialogFieldLength bytes, as the fields hold no more.
  void SetText(SearchDialogField field, std::string_view text);
  // Checks or clears a box, applying the clearing rules.
  void SetChecked(SearchDialogBox box, bool on);
  void SetBackward(bool backward) { state_.backward = backward; }
  // "Word": the word at the cursor replaces the pattern field (nothing when there is none).
  void PressWord();

  bool Enabled(SearchDialogButton button) const;
  // A button pressed: the answer when it closes the dialog, nullopt when it cannot be pressed.
  // The answer is kept as the dialog's answer().
  std::optional<SearchDialogResult> Press(SearchDialogButton button);
  const std::optional<SearchDialogResult>& answer() const { return answer_; }

  // Whether the key (a key code as the key table holds it) is bound to a search direction.
  bool IsSearchKey(uint32_t keyCode) const;
  // A key pressed inside the dialog: for a search key, the direction is set and the first
  // button pressed; nullopt when the key is not a search key or the button cannot be pressed.
  std::optional<SearchDialogResult> PressKey(uint32_t keyCode);

  // Up (`up`) or Down in a field: the history's recall; the field then holds the result.
  const std::string& Recall(SearchDialogField field, bool up);
  // The field lost the focus: its text enters the history.
  void LeaveField(SearchDialogField field);

  std::string DialogTitle() const override { return SearchDialogTitle(state_.kind); }
  // Asks for the pattern (and the replacement) with prompts and presses the first button.
  bool RunWithPrompts(Frontend& frontend) override;

 private:
  std::string& Field(SearchDialogField field);

  SearchDialogState state_;
  EditHistory* history_;
  std::optional<SearchDialogResult> answer_;
};

}  // namespace codalith
