/*
 * Runs the Language Options list and, from it, the Language Keywords dialog, which edits which
 * words syntax colouring marks and in which colour style. KeywordsRun loads a sorted copy of the
 * language's current keyword table into words_. Each list, button and import or export action
 * changes only that copy, and OK alone writes it back through SetKeywordTable. Style colours are
 * the exception: they are written to the style table as soon as they are chosen. HasKeywordTable
 * gates both entry points, so only languages with built-in or current keywords can open the
 * editor.
 */
#include "editor/language_options_dialog.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/alerts.h"
#include "base/dialog.h"
#include "base/file_chooser.h"
#include "base/format.h"
#include "base/list_filter.h"
#include "base/prompt_box.h"
#include "buffers/file_buffer.h"
#include "core/app.h"
#include "core/services.h"
#include "parse/document_type.h"
#include "parse/keyword_file.h"
#include "parse/syntax_styles.h"
#include "platform/file_io.h"
#include "platform/fs_util.h"

namespace codalith {

namespace {

using CT = ControlType;
namespace cf = control_flag;

// The languages the Language Options list offers, in its order.
constexpr std::array<Language, 7> kListedLanguages = {
    Language::C,          Language::Cpp,          Language::Java,
    Language::Assembly,   Language::ResourceFile, Language::Html,
    Language::EditorMacro};

// True when the language has a built-in keyword list or its current table holds any entries; a
// language with neither gets a warning sound instead of the keywords dialog.
bool HasKeywordTable(Language language) {
  return !BuiltInKeywordEntries(language).empty() || CurrentKeywordTable(language).Size() > 0;
}

constexpr int32_t kWordsId = 101, kWordLineId = 102, kStylesId = 103, kAddId = 104, kDeleteId = 105,
                  kImportId = 106, kExportId = 107, kResetId = 108;

// The words in the order the list shows them.
void SortEntries(std::vector<KeywordEntry>& entries) {
  // stable_sort keeps entries whose names compare equal in their previous relative order, so
  // re-sorting after an edit does not shuffle such ties.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return CompareListNames(a.word, b.word) < 0;
  });
}

std::vector<KeywordEntry> SortedCopy(const KeywordTable& table) {
  std::vector<KeywordEntry> entries = table.Entries();
  SortEntries(entries);
  return entries;
}

// Rebuilds a table from the edited copy with the language's own case rule, one Set per entry, so
// the result matches what import, merge, export and install expect.
KeywordTable TableOf(const std::vector<KeywordEntry>& entries, Language language) {
  KeywordTable table(KeywordsIgnoreCase(language));
  for (const KeywordEntry& e : entries) table.Set(e.word, e.style);
  return table;
}

// One run of the keywords dialog for one language; words_ is the working copy the controls show
// and edit, discarded unless the dialog closes with OK.
class KeywordsRun {
 public:
  KeywordsRun(App& app, Language language)
      : app_(app), language_(language), words_(SortedCopy(CurrentKeywordTable(language))) {}

  bool Run() {
    const std::string title = Format("%s Keywords", std::string(LanguageName(language_)));
    DialogTemplate t;
    t.title = title.c_str();
    t.height = 17;
    t.width = 66;
    t.controls = {
        {1, 2, 1, 20, "&Keyword:", CT::StaticText},
        {2, 2, 12, 24, "", CT::List, 0, kWordsId},
        {1, 28, 1, 20, "&Color Style:", CT::StaticText},
        {2, 28, 12, 20, "", CT::List, 0, kStylesId},
        {1450, 2, 1, 46, "", CT::FramedText, 0, kWordLineId},
        {1550, 2, 1, 62, "Select a keyword, then select a color style for the keyword.",
         CT::StaticText},
        {1, 51, 1, 13, "OK", CT::PushButton, cf::kOk, kOkId},
        {3, 51, 1, 13, "Cancel", CT::PushButton, cf::kCancel, kCancelId},
        {5, 51, 1, 13, "&Add Word..", CT::PushButton, 0, kAddId},
        {7, 51, 1, 13, "&Delete Word..", CT::PushButton, 0, kDeleteId},
        {9, 51, 1, 13, "&Import..", CT::PushButton, 0, kImportId},
        {11, 51, 1, 13, "&Export..", CT::PushButton, 0, kExportId},
        {13, 51, 1, 13, "&Reset..", CT::PushButton, 0, kResetId},
        {0, 0, 0, 0, nullptr, CT::End},
    };
    t.callback = [this](Dialog& d, DialogEvent event, DialogEventArgs& args) {
      return Event(d, event, args);
    };
    std::string line;
    // No word starts chosen (-1) and the style list starts on the Keyword style; after the dialog
    // only words_ matters, not these values.
    int32_t word = -1, style = static_cast<int32_t>(ColourStyle::Keyword);
    if (RunDialog(app_.frontend, t, {&word, &style, &line}) != kOkId) return false;
    // Installing happens only here, after OK; the configuration is marked changed and the windows
    // are redrawn so the new colouring shows at once.
    SetKeywordTable(language_, TableOf(words_, language_));
    app_.configuration->MarkChanged(app_);
    app_.frontend.RefreshWindows();
    return true;
  }

 private:
  int32_t Event(Dialog& d, DialogEvent event, DialogEventArgs& args) {
    switch (event) {
      case DialogEvent::ItemCount:
        // Any list other than the word list is the style list, so every id but kWordsId gets the
        // fixed style count.
        return args.id == kWordsId ? static_cast<int32_t>(words_.size()) : kColourStyleCount;
      case DialogEvent::ItemText:
        if (args.id == kWordsId) {
          if (args.item >= 0 && static_cast<size_t>(args.item) < words_.size())
            *args.text = words_[static_cast<size_t>(args.item)].word;
        } else {
          *args.text = std::string(ColourStyleName(static_cast<ColourStyle>(args.item)));
        }
        return 0;
      case DialogEvent::Activated:
        Activated(d, args.id);
        return 0;
      case DialogEvent::DoubleClicked:
        if (args.id == kStylesId) ChooseStyleColour(d);
        return 0;
      default:
        return 0;
    }
  }

  // The colour chooser on the style's colour, titled with its name. A chosen colour goes into
  // the style table at once and stays when the dialog is cancelled.
  void ChooseStyleColour(Dialog& d) {
    const int32_t item = d.GetControlValue(kStylesId);
    if (item < 0 || item >= kColourStyleCount) return;
    const auto style = static_cast<ColourStyle>(item);
    const std::optional<uint32_t> rgb =
        app_.frontend.ChooseColor(ColourStyleName(style), StyleRgb(style));
    if (!rgb) return;
    SetStyleRgb(style, *rgb);
    app_.frontend.RefreshWindows();
    app_.configuration->MarkChanged(app_);
    d.RefreshList(kStylesId);
    d.SelectListItem(kStylesId, item);
  }

  // The word entry under the word list's selection, or null when nothing is selected or the index
  // is out of range; the pointer is into words_ and is stale after any insert or erase.
  KeywordEntry* Selected(Dialog& d) {
    const int32_t i = d.GetControlValue(kWordsId);
    return i >= 0 && static_cast<size_t>(i) < words_.size() ? &words_[static_cast<size_t>(i)]
                                                            : nullptr;
  }

  // Selecting a word also puts it in the framed text line and moves the style list to that word's
  // style, so the two lists always agree for the chosen word.
  void Select(Dialog& d, int32_t item) {
    d.SelectListItem(kWordsId, item);
    KeywordEntry* e = Selected(d);
    d.SetControlText(kWordLineId, e ? e->word : std::string());
    if (e) d.SelectListItem(kStylesId, static_cast<int32_t>(e->style));
  }

  // The copy was replaced: nothing selected, the line empty.
  void Replaced(Dialog& d) {
    SortEntries(words_);
    d.RefreshList(kWordsId);
    d.SetControlText(kWordLineId, "");
  }

  void Activated(Dialog& d, int32_t id) {
    switch (id) {
      case kWordsId:
        Select(d, d.GetControlValue(kWordsId));
        return;
      case kStylesId:
        if (KeywordEntry* e = Selected(d)) {
          // Changing a style does not change a word's sort key, so the entry's index is unchanged
          // and the same row can be reselected after the refresh.
          e->style = static_cast<ColourStyle>(d.GetControlValue(kStylesId));
          d.RefreshList(kWordsId);
          d.SelectListItem(kWordsId, static_cast<int32_t>(e - words_.data()));
        }
        return;
      case kAddId:
        AddWord(d);
        return;
      case kDeleteId:
        if (KeywordEntry* e = Selected(d)) {
          // The index is taken from the pointer before erasing, because erase invalidates the
          // pointer itself.
          words_.erase(words_.begin() + (e - words_.data()));
          Replaced(d);
        } else {
          PlaySound(kSoundWarning);
        }
        return;
      case kResetId:
        PlaySound(kSoundWarning);
        if (Alert(AlertKind::YesNo,
                  "Are you sure you want to reset to the default keyword settings?",
                  /*defaultNo=*/true) == AlertButton::Yes) {
          // Reset replaces the copy with the built-in table only; the installed table is untouched
          // until OK.
          words_ = SortedCopy(BuiltInKeywordTable(language_));
          Replaced(d);
        }
        return;
      case kImportId:
        Import(d);
        return;
      case kExportId:
        Export();
        return;
      default:
        return;
    }
  }

  void AddWord(Dialog& d) {
    std::string word;
    if (!AskStringTitled(app_.frontend, "Add New Language Keyword", "New keyword:", word)) return;
    while (!word.empty() && word.back() == ' ') word.pop_back();
    while (!word.empty() && word.front() == ' ') word.erase(word.begin());
    if (word.empty()) return;
    // A new word takes whatever style the style list shows now.
    const auto style = static_cast<ColourStyle>(d.GetControlValue(kStylesId));
    // A word the copy holds already takes the chosen style: the table keeps each word once.
    const bool ignoreCase = KeywordsIgnoreCase(language_);
    auto same = [&](const KeywordEntry& e) {
      // In a case-insensitive language, words equal under CompareListNames and of the same length
      // count as one word, so "Int" updates an existing "int" instead of adding a second entry.
      return ignoreCase ? CompareListNames(e.word, word) == 0 && e.word.size() == word.size()
                        : e.word == word;
    };
    auto at = std::find_if(words_.begin(), words_.end(), same);
    if (at != words_.end()) {
      at->style = style;
    } else {
      words_.push_back({word, style});
      SortEntries(words_);
      // push_back and the sort move entries, so the word is found again to get its row for
      // selecting.
      at = std::find_if(words_.begin(), words_.end(), same);
    }
    d.RefreshList(kWordsId);
    Select(d, static_cast<int32_t>(at - words_.begin()));
  }

  void Import(Dialog& d) {
    constexpr int32_t kHowId = 110, kImportButtonId = 1;
    DialogTemplate t;
    t.title = "Import Language Keywords";
    t.height = 6;
    t.width = 62;
    t.controls = {
        {0, 1, 450, 46, "Import Options:", CT::GroupBox},
        {0, 0, 0, 0, nullptr, CT::RadioGroup, 0, kHowId},
        {1, 2, 1, 44, "Replace current keyword list with imported list", CT::RadioButton},
        {2, 2, 1, 44, "Merge current keyword list with imported list", CT::RadioButton},
        {1, 49, 1, 11, "&Import..", CT::PushButton, cf::kOk, kImportButtonId},
        {3, 49, 1, 11, "Cancel", CT::PushButton, cf::kCancel, kCancelId},
        {0, 0, 0, 0, nullptr, CT::End},
    };
    // Radio index 1, the second button, is merge and is preselected; 0 is replace.
    int32_t how = 1;  // merge
    if (RunDialog(app_.frontend, t, {&how}) != kImportButtonId) return;
    std::string path = app_.dirs.workingFolder() + "/";
    if (!ChooseOpenFile(app_.frontend, "Import Language Keywords", {}, "", path,
                        /*mustExist=*/true))
      return;
    std::string text;
    // A read failure returns quietly, leaving the copy unchanged.
    if (ReadFileContents(path, &text) != 0) return;
    KeywordTable imported = ImportKeywordTable(text, KeywordsIgnoreCase(language_));
    words_ =
        SortedCopy(how == 1 ? MergeKeywordTables(imported, TableOf(words_, language_)) : imported);
    Replaced(d);
  }

  void Export() {
    std::string path = app_.dirs.workingFolder() + "/";
    int type = 0;
    if (!ChooseSaveFile(app_.frontend, "Export Language Keywords", {}, "", path, type)) return;
    const int error =
        WriteFileAtomically(path, ExportKeywordTable(TableOf(words_, language_)), NewFileMode());
    if (error != 0) {
      // A nonzero result is shown as an error, with its negation given to strerror as the error
      // code.
      AlertF(AlertKind::Error, "Could not write %s: %s", path, std::strerror(-error));
    }
  }

  App& app_;
  Language language_;
  std::vector<KeywordEntry> words_;
};

}  // namespace

// Warns and returns false without opening anything when the language has no keyword table;
// otherwise the result of the run, true only after OK.
bool RunLanguageKeywordsDialog(App& app, Language language) {
  if (!HasKeywordTable(language)) {
    PlaySound(kSoundWarning);
    return false;
  }
  return KeywordsRun(app, language).Run();
}

CommandStatus HandleLanguageOptions(App& app, CommandNumber) {
  constexpr int32_t kLanguagesId = 101, kKeywordsId = 1;
  // Preselects the current buffer's language when it is one of the listed languages, and nothing
  // (-1) when there is no buffer or its language is not listed.
  int32_t selected = -1;
  if (const FileBuffer* b = app.windows.currentBuffer()) {
    const Language current = app.docTypes.LanguageOf(app.docTypes.TypeForFile(b->name));
    for (size_t i = 0; i < kListedLanguages.size(); ++i)
      if (kListedLanguages[i] == current) selected = static_cast<int32_t>(i);
  }
  DialogTemplate t;
  t.title = "Language Options";
  t.height = 10;
  t.width = 48;
  t.controls = {
      {1, 2, 1, 20, "&Language:", CT::StaticText},
      {2, 2, 7, 28, "", CT::List, cf::kDoubleClickDefault, kLanguagesId},
      {2, 33, 1, 13, "&Keywords..", CT::PushButton, cf::kDefault, kKeywordsId},
      {4, 33, 1, 13, "Done", CT::PushButton, cf::kCancel, kCancelId},
      {0, 0, 0, 0, nullptr, CT::End},
  };
  // chosen maps the list selection back to a listed language; it is empty when nothing valid is
  // selected, which disables Keywords and makes its activation only warn.
  t.callback = [&app](Dialog& d, DialogEvent event, DialogEventArgs& args) -> int32_t {
    auto chosen = [&d]() -> std::optional<Language> {
      const int32_t i = d.GetControlValue(kLanguagesId);
      if (i < 0 || static_cast<size_t>(i) >= kListedLanguages.size()) return std::nullopt;
      return kListedLanguages[static_cast<size_t>(i)];
    };
    switch (event) {
      case DialogEvent::ItemCount:
        return static_cast<int32_t>(kListedLanguages.size());
      case DialogEvent::ItemText:
        if (args.item >= 0 && static_cast<size_t>(args.item) < kListedLanguages.size())
          *args.text = std::string(LanguageName(kListedLanguages[static_cast<size_t>(args.item)]));
        return 0;
      case DialogEvent::Opened:
      case DialogEvent::Idle: {
        const std::optional<Language> l = chosen();
        // Re-evaluated on open and on each idle pass, so Keywords is enabled only while the
        // selected language has keywords to edit.
        d.EnableControl(kKeywordsId, l && HasKeywordTable(*l));
        return 0;
      }
      case DialogEvent::Activated:
        if (args.id == kKeywordsId) {
          if (const std::optional<Language> l = chosen()) {
            // The nested keywords dialog's result is not used; the options list stays open until
            // Done.
            RunLanguageKeywordsDialog(app, *l);
          } else {
            PlaySound(kSoundWarning);
          }
        }
        return 0;
      default:
        return 0;
    }
  };
  // Done is the only way out, so the dialog's result is ignored and the command always reports
  // Done.
  RunDialog(app.frontend, t, {&selected});
  return CommandStatus::Done;
}

}  // namespace codalith
