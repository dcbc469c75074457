/*
 * Runs the Document Options dialog over the application's table of document types and reports
 * whether that table changed. DocumentOptionsRun builds the dialog template and binds the name,
 * filter and pattern edits to its own strings and the other value controls to slots of words_
 * keyed by control id. It then answers the dialog's events: Opened fills the fields from a type,
 * list events supply the names of types, parsers and tag types, and activations mark the fields
 * modified or store, remove or switch types. Store reads the bound values back into a DocumentType
 * for the table, and after a run that changed the table HandleDocumentOptions marks every file
 * buffer's symbols stale, marks the configuration changed and redraws.
 */
#include "editor/document_options_dialog.h"

#include <array>
#include <string>
#include <vector>

#include "base/alerts.h"
#include "base/dialog.h"
#include "base/font_description.h"
#include "buffers/file_buffer.h"
#include "core/app.h"
#include "core/services.h"
#include "editor/buffer_parse.h"
#include "editor/language_options_dialog.h"
#include "parse/document_type.h"
#include "parse/language.h"
#include "parse/symbol_type.h"
#include "search/pattern.h"

namespace codalith {

namespace {

using CT = ControlType;
namespace cf = control_flag;

// Each id bound to a value control other than name, filter and pattern also indexes words_, which
// has 64 slots, so those ids must stay below 64; the largest one here is kFixedPitchId, 53.
constexpr int32_t kStoreId = 10, kRemoveId = 11, kTypeId = 12, kNameId = 14, kFilterId = 20,
                  kSameAsDefaultId = 21, kStatusBarId = 23, kInProjectsId = 26, kParserId = 30,
                  kTagTypeId = 31, kPatternId = 32, kKeywordsId = 33, kTabId = 40, kMarginId = 41,
                  kWordWrapId = 42, kAutoIndentId = 43, kExpandTabsId = 44, kEnterNewLineId = 45,
                  kVisibleTabsId = 46, kEmulateFontsId = 50, kScreenFontsId = 51,
                  kPrinterFontsId = 52, kFixedPitchId = 53, kScreenLabelId = 54,
                  kPrinterLabelId = 55;
// The first three types (Default, Custom Command Output, Search Results) cannot be removed.
constexpr int kBuiltInTypes = 3;

// The option flags shown by check boxes.
constexpr std::array<std::pair<int32_t, uint32_t>, 8> kFlagBoxes = {{
    {kSameAsDefaultId, kDocSameAsDefault},
    {kWordWrapId, kDocWordWrap},
    {kAutoIndentId, kDocAutoIndent},
    {kExpandTabsId, kDocExpandTabs},
    {kEnterNewLineId, kDocEnterNewLine},
    {kVisibleTabsId, kDocVisibleTabs},
    {kEmulateFontsId, kDocEmulateScreenFonts},
    {kFixedPitchId, kDocFixedPitch},
}};

// Counts the capture groups of a regular expression, as ValidateCustomPattern needs them; nullopt
// when the pattern does not compile or yields no compiled object.
std::optional<int> PatternGroups(std::string_view pattern) {
  std::unique_ptr<CompiledPattern> compiled;
  if (CompilePattern(pattern, {.regularExpression = true}, compiled) != PatternStatus::Ok ||
      !compiled)
    return std::nullopt;
  return compiled->groupCount;
}

// One run of the dialog: selected_ is the type shown, modified_ means the fields were edited since
// the last Fill or store, and changed_ means the table itself was altered and is what Run returns.
class DocumentOptionsRun {
 public:
  explicit DocumentOptionsRun(App& app) : app_(app) {
    const FileBuffer* b = app.windows.currentBuffer();
    // With no current buffer the dialog opens on type 0, the Default type; otherwise it opens on
    // the type the table gives for the current file's name.
    selected_ = b ? app.docTypes.TypeForFile(b->name) : 0;
  }

  // True when a type was added, changed or removed.
  bool Run() {
    DialogTemplate t;
    t.title = "Document Options";
    t.height = 2050;
    t.width = 82;
    t.controls = {
        {0, 2, 1, 15, "&Document Type:", CT::StaticText},
        {0, 18, 1, 34, "", CT::DropDownList, 0, kTypeId},
        {150, 2, 1, 14, "&Name:", CT::StaticText},
        {150, 17, 1, 34, "", CT::Edit, 0, kNameId, 0, 256},
        {3, 2, 1, 14, "&File filter:", CT::StaticText},
        {3, 17, 1, 48, "", CT::Edit, 0, kFilterId, 0, 256},
        {450, 2, 1, 60, "&Make options same as Default type", CT::CheckBox, 0, kSameAsDefaultId},
        {550, 2, 1, 60, "&Include when adding to projects", CT::CheckBox, 0, kInProjectsId},
        {7, 1, 350, 30, "Status Bar Options", CT::GroupBox},
        {0, 0, 0, 0, nullptr, CT::RadioGroup, 0, kStatusBarId},
        {8, 2, 1, 27, "Line, Col, Symbol", CT::RadioButton},
        {9, 2, 1, 27, "Line, Col, Char, Byte", CT::RadioButton},
        {7, 33, 550, 48, "Parsing", CT::GroupBox},
        {8, 34, 1, 17, "Stock &Parser:", CT::StaticText},
        {8, 52, 1, 17, "", CT::DropDownList, 0, kParserId},
        {8, 70, 1, 10, "&Keywords..", CT::PushButton, 0, kKeywordsId},
        {950, 34, 1, 17, "Custom &Tag Type:", CT::StaticText},
        {950, 52, 1, 28, "", CT::DropDownList, 0, kTagTypeId},
        {11, 34, 1, 17, "Custom pa&ttern:", CT::StaticText},
        {11, 52, 1, 28, "", CT::Edit, 0, kPatternId, 0, 256},
        {13, 1, 750, 38, "Editing Options", CT::GroupBox},
        {14, 2, 1, 34, "&Word Wrap", CT::CheckBox, 0, kWordWrapId},
        {15, 2, 1, 34, "&Auto Indenting", CT::CheckBox, 0, kAutoIndentId},
        {16, 2, 1, 34, "&Expand tabs to spaces", CT::CheckBox, 0, kExpandTabsId},
        {17, 2, 1, 34, "Enter &key -> new line", CT::CheckBox, 0, kEnterNewLineId},
        {18, 2, 1, 34, "&Visible tabs", CT::CheckBox, 0, kVisibleTabsId},
        {19, 2, 1, 10, "Ta&b width:", CT::StaticText},
        {19, 12, 1, 5, "", CT::Edit, cf::kUnsigned, kTabId, 1, 200},
        {19, 18, 1, 14, "Mar&gin width:", CT::StaticText},
        {19, 32, 1, 6, "", CT::Edit, cf::kUnsigned, kMarginId, 10, 2046},
        {13, 40, 750, 41, "Font Options", CT::GroupBox},
        {14, 41, 1, 39, "Em&ulate screen fonts when printing", CT::CheckBox, 0,
         kEmulateFontsId},
        {15, 41, 1, 39, "&Lay out as Fixed-Pitch", CT::CheckBox, 0, kFixedPitchId},
        {1650, 41, 1, 15, "&Screen Fonts..", CT::PushButton, 0, kScreenFontsId},
        {1675, 57, 1, 23, "", CT::PlainText, 0, kScreenLabelId},
        {1850, 41, 1, 15, "P&rinter Fonts..", CT::PushButton, 0, kPrinterFontsId},
        {1875, 57, 1, 23, "", CT::PlainText, 0, kPrinterLabelId},
        {0, 68, 1, 12, "Ch&ange", CT::PushButton, cf::kDefault, kStoreId},
        {2, 68, 1, 12, "Remove", CT::PushButton, 0, kRemoveId},
        {4, 68, 1, 12, "Close", CT::PushButton, cf::kCancel, kCancelId},
        {0, 0, 0, 0, nullptr, CT::End},
    };
    // The callback captures this, so the run object must outlive the dialog; RunDialog is called
    // from Run and returns only after the dialog closes.
    t.callback = [this](Dialog& d, DialogEvent event, DialogEventArgs& args) {
      return Event(d, event, args);
    };
    // The values are stored into this block by "Change"/"Add" (with the range checks).
    DialogData data;
    // Bindings are pushed in the order the controls appear, stopping at End: text edits get a
    // string, the other edits, check boxes, radio groups and drop-down lists get an int slot, and
    // static text, buttons, group boxes and single radio buttons get nothing.
    for (const ControlRecord& r : t.controls) {
      if (r.type == CT::End) break;
      if (r.id == kNameId)
        data.push_back(&name_);
      else if (r.id == kFilterId)
        data.push_back(&filter_);
      else if (r.id == kPatternId)
        data.push_back(&pattern_);
      else if (r.type == CT::Edit || r.type == CT::CheckBox || r.type == CT::RadioGroup ||
               r.type == CT::DropDownList)
        data.push_back(&words_[r.id]);
    }
    RunDialog(app_.frontend, t, data);
    // Stores and removals already happened during the run, so the result holds even when the user
    // leaves with Close.
    return changed_;
  }

 private:
  int32_t Event(Dialog& d, DialogEvent event, DialogEventArgs& args) {
    switch (event) {
      case DialogEvent::Opened:
        Fill(d, selected_);
        return 0;
      case DialogEvent::ItemCount:
        return ItemCount(args.id);
      case DialogEvent::ItemText:
        *args.text = ItemText(args.id, args.item);
        return 0;
      case DialogEvent::Activated:
        Activated(d, args.id);
        Enable(d);
        return 0;
      // With unsaved edits, closing asks whether to store them; Cancel, or a store that fails,
      // keeps the dialog open.
      case DialogEvent::CloseQuestion:
        if (modified_ && !LeaveType(d)) d.RefuseClose();
        return 0;
      // Re-enabling on idle keeps the Add/Change label and the enabled buttons in step with what
      // is typed into the name field.
      case DialogEvent::Idle:
        Enable(d);
        return 0;
      default:
        return 0;
    }
  }

  int32_t ItemCount(int32_t id) const {
    if (id == kTypeId) return static_cast<int32_t>(app_.docTypes.Count());
    if (id == kParserId) return kLanguageCount;
    // The tag-type list has one extra first entry, "No Custom Parser", so list item k above 0
    // names symbol type k-1, and customTagType holds the list index, not the symbol type.
    if (id == kTagTypeId) return 1 + kSymbolTypeCount;
    return 0;
  }

  std::string ItemText(int32_t id, int32_t item) const {
    if (id == kTypeId) return app_.docTypes.Name(item);
    if (id == kParserId) return std::string(LanguageName(static_cast<Language>(item)));
    if (id == kTagTypeId) {
      return item == 0 ? "No Custom Parser"
                       : std::string(SymbolTypeName(static_cast<uint8_t>(item - 1)));
    }
    return {};
  }

  // The fields show the type's record.
  void Fill(Dialog& d, int type) {
    // Fill is the one place that selects a type; it also clears modified_, so moving to another
    // type after a fill or store does not prompt.
    selected_ = type;
    const DocumentType& dt = app_.docTypes.Type(type);
    const DocumentOptions& o = dt.options;
    d.SelectListItem(kTypeId, type);
    d.SetControlText(kNameId, dt.name);
    d.SetControlText(kFilterId, dt.filter);
    d.SetControlText(kPatternId, dt.pattern);
    for (const auto& [id, bit] : kFlagBoxes) d.SetControlValue(id, (o.flags & bit) != 0);
    // The "include in projects" box shows the inverse of kDocNotInProjects.
    d.SetControlValue(kInProjectsId, !(o.flags & kDocNotInProjects));
    // The status-bar radio group takes the value of the masked field shifted down, so field value
    // 1 selects the second button.
    d.SetControlValue(kStatusBarId, (o.flags & kDocStatusBarMask) >> kDocStatusBarShift);
    d.SelectListItem(kParserId, o.language);
    d.SelectListItem(kTagTypeId, o.customTagType);
    d.SetControlValue(kTabId, o.tabWidth);
    d.SetControlValue(kMarginId, o.marginWidth);
    fonts_ = dt.fonts;
    d.SetControlText(kScreenLabelId, FontLabel(fonts_.screen));
    d.SetControlText(kPrinterLabelId, FontLabel(fonts_.printer));
    modified_ = false;
    Enable(d);
  }

  static std::string FontLabel(const std::string& description) {
    // An empty description stands for no chosen font.
    return description.empty() ? "Fixed-pitch system font" : FontDescriptionLabel(description);
  }

  void Enable(Dialog& d) {
    const std::string name = d.GetControlText(kNameId);
    const int named = app_.docTypes.FindByName(name);
    // The store button reads "Change" when the typed name already names a type and "Add"
    // otherwise; it is disabled while the name is empty.
    d.SetControlText(kStoreId, named >= 0 ? "Ch&ange" : "&Add");
    d.EnableControl(kStoreId, !name.empty());
    // The first kBuiltInTypes types keep their filter and project setting, and type 0 cannot be
    // made the same as itself.
    const bool builtIn = selected_ < kBuiltInTypes;
    d.EnableControl(kRemoveId, named >= 0 && !builtIn);
    d.EnableControl(kFilterId, !builtIn);
    d.EnableControl(kInProjectsId, !builtIn);
    d.EnableControl(kSameAsDefaultId, selected_ != 0);
    // The pattern edit needs a tag type other than "No Custom Parser", Keywords needs a parser
    // index above 0, and printer fonts are only chosen when screen fonts are not emulated.
    d.EnableControl(kPatternId, d.GetControlValue(kTagTypeId) > 0);
    d.EnableControl(kKeywordsId, d.GetControlValue(kParserId) > 0);
    d.EnableControl(kPrinterFontsId, d.GetControlValue(kEmulateFontsId) == 0);
  }

  void Activated(Dialog& d, int32_t id) {
    switch (id) {
      case kTypeId: {
        const int32_t chosen = d.GetControlValue(kTypeId);
        // When the user cancels the save question, the list goes back to the type named in the
        // name field, or to selected_ when that name is new.
        if (modified_ && !LeaveType(d)) {
          // Back to the type being edited.
          const int named = app_.docTypes.FindByName(d.GetControlText(kNameId));
          d.SelectListItem(kTypeId, named >= 0 ? named : selected_);
          return;
        }
        Fill(d, chosen);
        return;
      }
      case kStoreId:
        // After a store, Enter goes to Close rather than storing again.
        if (Store(d)) d.SetDefaultButton(kCancelId);
        return;
      case kRemoveId: {
        const int named = app_.docTypes.FindByName(d.GetControlText(kNameId));
        // FindByName gives -1 for an unknown name, which also fails the built-in test, so unknown
        // names and the first three types both get the error sound.
        if (named < kBuiltInTypes || !app_.docTypes.RemoveType(named)) {
          PlaySound(kSoundError);
          return;
        }
        changed_ = true;
        d.RefreshList(kTypeId);
        // Shows the type that moved into the removed index, or the new last type; with five types,
        // removing index 4 leaves four and fills index 3.
        Fill(d, std::min<int>(named, static_cast<int>(app_.docTypes.Count()) - 1));
        return;
      }
      case kKeywordsId:
        RunLanguageKeywordsDialog(app_, static_cast<Language>(d.GetControlValue(kParserId)));
        return;
      case kScreenFontsId:
      case kPrinterFontsId: {
        const bool screen = id == kScreenFontsId;
        std::string& font = screen ? fonts_.screen : fonts_.printer;
        const std::string title =
            std::string(screen ? "Screen Font: " : "Print Font: ") + d.GetControlText(kNameId);
        if (std::optional<std::string> chosen = app_.frontend.ChooseFont(title, font, screen)) {
          font = *chosen;
          d.SetControlText(screen ? kScreenLabelId : kPrinterLabelId, FontLabel(font));
          modified_ = true;
        }
        return;
      }
      case kCancelId:
        return;
      default:
        // Every other activated control counts as an edit of the fields.
        modified_ = true;  // a field changed
        return;
    }
  }

  // The edited fields are about to be left: asks whether to store them. False for Cancel (or a
  // store that failed).
  bool LeaveType(Dialog& d) {
    switch (AlertF(AlertKind::YesNoCancel, "Do you want to save changes to %s?",
                   d.GetControlText(kNameId))) {
      case AlertButton::Yes:
        // A store that fails returns false, so the caller stays on the edited type as if Cancel
        // had been chosen.
        return Store(d);
      case AlertButton::No:
        modified_ = false;
        return true;
      default:
        return false;
    }
  }

  // "Change"/"Add": the fields become a type. False when a value was refused.
  bool Store(Dialog& d) {
    // StoreValues writes the bound strings and words_ slots; when it refuses a value nothing
    // further is changed.
    if (!d.StoreValues()) return false;
    if (words_[kTagTypeId] > 0) {
      // The custom pattern is checked only when a custom tag type is chosen, since otherwise it is
      // not used.
      if (auto problem = ValidateCustomPattern(pattern_, PatternGroups)) {
        Alert(AlertKind::Error, *problem);
        return false;
      }
    }
    DocumentType t;
    const int named = app_.docTypes.FindByName(name_);
    // An existing type of the same name is copied first so that its members not shown in the
    // dialog survive; a new name starts from a default DocumentType and so adds a type.
    if (named >= 0) t = app_.docTypes.Type(named);
    t.name = name_;
    t.filter = filter_;
    t.pattern = pattern_;
    t.fonts = fonts_;
    DocumentOptions& o = t.options;
    // Of the old flags only kDocBuiltIn is kept; every other bit is rebuilt from the boxes.
    uint32_t flags = o.flags & kDocBuiltIn;
    for (const auto& [id, bit] : kFlagBoxes)
      if (words_[id]) flags |= bit;
    if (!words_[kInProjectsId]) flags |= kDocNotInProjects;
    flags |=
        (static_cast<uint32_t>(words_[kStatusBarId]) << kDocStatusBarShift) & kDocStatusBarMask;
    o.flags = flags;
    o.tabWidth = words_[kTabId];
    o.marginWidth = words_[kMarginId];
    o.language = words_[kParserId];
    o.customTagType = words_[kTagTypeId];
    const int type = app_.docTypes.AddOrReplaceType(t);
    // On failure modified_ stays set, so leaving the type will still ask to store it.
    if (type < 0) return false;
    changed_ = true;
    modified_ = false;
    d.RefreshList(kTypeId);
    // Refills from the index the table returned, which for an added type is a new list entry.
    Fill(d, type);
    return true;
  }

  App& app_;
  int selected_ = 0;
  bool modified_ = false;
  bool changed_ = false;
  std::string name_, filter_, pattern_;
  DocumentFonts fonts_;
  // Value slots for the bound controls, indexed by control id.
  std::array<int32_t, 64> words_{};
};

}  // namespace

CommandStatus HandleDocumentOptions(App& app, CommandNumber) {
  if (!DocumentOptionsRun(app).Run()) return CommandStatus::Done;
  // Every open file takes its type again: its options, and its symbols read anew.
  for (FileBuffer* b : AllFileBuffers()) MarkSymbolsStale(*b);
  app.configuration->MarkChanged(app);
  app.frontend.RefreshWindows();
  return CommandStatus::Done;
}

}  // namespace codalith
