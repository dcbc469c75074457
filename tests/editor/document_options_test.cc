// Document Options... and Language Options... worked as a user would: what the fields show for
// a type, what Change/Add/Remove store, the question when an edited type is left, and the
// keyword table a Language Keywords dialog installs.

#include <string>

#include <gtest/gtest.h>

#include "base/command_numbers.h"
#include "base/dialog.h"
#include "core/app_fixture.h"
#include "core/command_dispatch.h"
#include "core/services.h"
#include "editor/document_options_dialog.h"
#include "editor/language_options_dialog.h"
#include "editor/syntax_color_dialog.h"
#include "parse/document_type.h"
#include "parse/keyword_file.h"
#include "parse/language.h"
#include "parse/syntax_styles.h"
#include "test_support.h"

namespace codalith {
namespace {

// These are control ids of the Document Options dialog. The helpers turn them into control indexes
// with IndexOf. Id 32, used as a number below, is the field the parse pattern is typed into.
constexpr int32_t kStoreId = 10, kRemoveId = 11, kTypeId = 12, kNameId = 14, kFilterId = 20,
                  kInProjectsId = 26, kTabId = 40;

int Index(Dialog& d, int32_t id) {
  return d.IndexOf(id);
}
// UserSetText acts as the user typing, so the dialog's own change handling runs. That handling is
// what switches "Ch&ange" to "&Add" when a new name is typed.
void Type(Dialog& d, int32_t id, const std::string& text) {
  d.UserSetText(Index(d, id), text);
}
void Click(Dialog& d, int32_t id) {
  d.Notify(Index(d, id), ControlNotice::Clicked);
}
bool Enabled(Dialog& d, int32_t id) {
  return d.enabled(Index(d, id));
}
// UserSelect picks a list item as the user would. Moving off an edited type can therefore raise
// the save question.
void Choose(Dialog& d, int32_t id, int32_t item) {
  d.UserSelect(Index(d, id), item);
}

class DocumentOptionsTest : public ::testing::Test {
 protected:
  // Keyword tables, syntax styles and the coloring switch are set through free functions, not
  // through the fixture. Each test puts them back so the next one starts from the defaults.
  ~DocumentOptionsTest() override {
    ResetKeywordTables();
    SetSyntaxStyles(DefaultSyntaxStyles());
    SetSyntaxColoring(true);
  }
  // The fake frontend runs the queued script against the dialog a command opens. The expectations
  // inside it check the live controls.
  void Script(std::function<void(Dialog&)> script) {
    fx_.frontend.dialogScripts.push_back(std::move(script));
  }
  DocumentTypeTable& types() { return fx_.app.docTypes; }
  // Frontend lines carry their kind as a prefix, such as "error: " or "question: ". A match must
  // be the whole line.
  bool Said(const std::string& line) const {
    for (const std::string& l : fx_.frontend.lines)
      if (l == line) return true;
    return false;
  }
  testing::AppFixture fx_;
};

TEST_F(DocumentOptionsTest, ChangeAddAndRemoveTypes) {
  const int c = types().FindByName("C Source File");
  const size_t count = types().Count();
  Script([&](Dialog& d) {
    Choose(d, kTypeId, c);
    EXPECT_EQ(d.GetControlText(kFilterId), "*.c;*.h");
    EXPECT_EQ(d.GetControlText(kStoreId), "Ch&ange");
    // A tab width above the record's range is taken by the dialog and kept at 20.
    Type(d, kTabId, "50");
    Click(d, kStoreId);
    // A new name turns "Change" into "Add", which adds a type beside the old one.
    Type(d, kNameId, "Kernel C");
    EXPECT_EQ(d.GetControlText(kStoreId), "&Add");
    Type(d, kFilterId, "*.kc");
    // The added type is a new record. It takes C's language, and its filter claims "x.kc".
    Click(d, kStoreId);
    EXPECT_TRUE(Enabled(d, kRemoveId));
    // Search Results: no Remove, no file filter, no project inclusion.
    Choose(d, kTypeId, 2);
    EXPECT_FALSE(Enabled(d, kRemoveId));
    EXPECT_FALSE(Enabled(d, kFilterId));
    EXPECT_FALSE(Enabled(d, kInProjectsId));
    d.Escape();
  });
  // Change and Add stored before Escape, so the table already holds them.
  EXPECT_EQ(RunCommand(fx_.app, kCmdDocumentOptions), true);
  EXPECT_EQ(types().Record(c).tabWidth, 20);
  EXPECT_EQ(types().Filter(c), "*.c;*.h");
  ASSERT_EQ(types().Count(), count + 1);
  const int added = types().FindByName("Kernel C");
  ASSERT_GE(added, 0);
  EXPECT_EQ(types().Filter(added), "*.kc");
  EXPECT_EQ(types().LanguageOf(added), Language::C);
  EXPECT_EQ(types().TypeForFile("x.kc"), added);

  Script([&](Dialog& d) {
    Choose(d, kTypeId, added);
    Click(d, kRemoveId);
    d.Escape();
  });
  RunCommand(fx_.app, kCmdDocumentOptions);
  EXPECT_EQ(types().FindByName("Kernel C"), -1);
}

TEST_F(DocumentOptionsTest, RefusedValuesStoreNothing) {
  const int c = types().FindByName("C Source File");
  const int batch = types().FindByName("Batch File");
  const DocumentType before = types().Type(c);
  Script([&](Dialog& d) {
    Choose(d, kTypeId, c);
    Type(d, kTabId, "0");
    Click(d, kStoreId);
    Type(d, kTabId, "8");
    // Leaving the edited C type asks first. The first No queued below answers that and drops the
    // edit.
    Choose(d, kTypeId, batch);
    // This pattern has two groups and is refused. The batch type keeps its one-group default.
    Type(d, 32, "\\(a\\)\\(b\\)");  // two groups
    Click(d, kStoreId);
    d.Escape();
  });
  fx_.frontend.answers = {AlertButton::No, AlertButton::No};  // leave both edits unsaved
  RunCommand(fx_.app, kCmdDocumentOptions);
  EXPECT_TRUE(Said("error: Number must be between 1 and 200."));
  EXPECT_TRUE(Said("error: Parse pattern must contain ONE group."));
  // Neither refusal changed anything: C's options and filter are equal to the copy taken before.
  EXPECT_EQ(types().Record(c), before.options);
  EXPECT_EQ(types().Filter(c), before.filter);
  EXPECT_EQ(types().Pattern(batch), "^:\\(.*\\)$");
}

TEST_F(DocumentOptionsTest, LeavingAnEditedTypeAsks) {
  const int c = types().FindByName("C Source File");
  const int java = types().FindByName("Java Source File");
  Script([&](Dialog& d) {
    Choose(d, kTypeId, c);
    Type(d, kFilterId, "*.c");
    // Cancel: the list goes back to the edited type and the edit stays.
    Choose(d, kTypeId, java);
    EXPECT_EQ(d.GetControlValue(kTypeId), c);
    EXPECT_EQ(d.GetControlText(kFilterId), "*.c");
    // Yes: stored, then the other type shows.
    Choose(d, kTypeId, java);
    EXPECT_EQ(d.GetControlText(kNameId), "Java Source File");
    d.Escape();
  });
  fx_.frontend.answers = {AlertButton::Cancel, AlertButton::Yes};
  RunCommand(fx_.app, kCmdDocumentOptions);
  EXPECT_TRUE(Said("question: Do you want to save changes to C Source File?"));
  EXPECT_EQ(types().Filter(c), "*.c");
  // C now takes only "*.c", so "x.h" falls to type 0.
  EXPECT_EQ(types().TypeForFile("x.h"), 0) << "a file no filter takes is a Default file";
}

TEST_F(DocumentOptionsTest, KeywordsDialogInstallsItsCopyOnlyOnOk) {
  constexpr int32_t kWordsId = 101, kStylesId = 103, kAddId = 104, kImportId = 106, kExportId = 107,
                    kResetId = 108;
  // The table size before any edit is the baseline for the +1 checks.
  const size_t builtIn = CurrentKeywordTable(Language::C).Size();
  // Add, then Cancel: the table is as it was.
  Script([&](Dialog& d) {
    // The Add prompt returns this queued text, and control 102 then shows it.
    fx_.frontend.promptAnswers.push_back("my_keyword");
    Click(d, kAddId);
    EXPECT_EQ(d.GetControlText(102), "my_keyword");
    d.Escape();
  });
  // Escape throws away the dialog's copy, so the added word never reaches the table and the run
  // returns false.
  EXPECT_FALSE(RunLanguageKeywordsDialog(fx_.app, Language::C));
  EXPECT_FALSE(KeywordStyle(Language::C, "my_keyword").has_value());

  // Add with a chosen style, then OK.
  Script([&](Dialog& d) {
    // The style chosen before Add is the style the new word gets.
    Choose(d, kStylesId, static_cast<int32_t>(ColourStyle::Debug));
    fx_.frontend.promptAnswers.push_back("my_keyword");
    Click(d, kAddId);
    Click(d, kOkId);
  });
  EXPECT_TRUE(RunLanguageKeywordsDialog(fx_.app, Language::C));
  EXPECT_EQ(KeywordStyle(Language::C, "my_keyword"), ColourStyle::Debug);
  EXPECT_EQ(CurrentKeywordTable(Language::C).Size(), builtIn + 1);

  // Export, then Reset and OK: the built-in table; a merging import brings the word back and
  // keeps the rest.
  testing::ScopedTempDir dir;
  const std::string file = dir.File("c.kw");
  // Export writes the table as it stands, with my_keyword, to the file. Reset then empties the
  // word selection, and the one Yes queued before the run answers the dialog's question.
  Script([&](Dialog& d) {
    fx_.frontend.promptAnswers.push_back(file);
    Click(d, kExportId);
    Click(d, kResetId);
    EXPECT_EQ(d.GetControlValue(kWordsId), -1);
    Click(d, kOkId);
  });
  fx_.frontend.answers = {AlertButton::Yes};
  EXPECT_TRUE(RunLanguageKeywordsDialog(fx_.app, Language::C));
  EXPECT_FALSE(KeywordStyle(Language::C, "my_keyword").has_value());
  EXPECT_EQ(CurrentKeywordTable(Language::C).Size(), builtIn);

  // The file is overwritten with two "word, Style" lines. "while" is already built in, so the
  // import restyles it and the size grows only by my_keyword's one.
  testing::WriteFileBytes(file, "my_keyword, Debug\nwhile, Special\n");
  // The Import dialog that opens is answered by pressing its Import.. button.
  fx_.frontend.ExpectDialog("Import Language Keywords", {"press Import.."});
  Script([&](Dialog& d) {
    fx_.frontend.promptAnswers.push_back(file);
    Click(d, kImportId);
    Click(d, kOkId);
  });
  EXPECT_TRUE(RunLanguageKeywordsDialog(fx_.app, Language::C));
  EXPECT_EQ(KeywordStyle(Language::C, "my_keyword"), ColourStyle::Debug);
  EXPECT_EQ(KeywordStyle(Language::C, "while"), ColourStyle::Special);
  EXPECT_EQ(CurrentKeywordTable(Language::C).Size(), builtIn + 1);
}

// Counts the changes the configuration is told of.
class CountingConfiguration final : public ConfigurationService {
 public:
  // Each call adds one, so the tests can count how many changes reach the configuration.
  void MarkChanged(App&) override { ++changes; }
  int changes = 0;
};

TEST_F(DocumentOptionsTest, DoubleClickingAStyleStoresItsColourAtOnceEvenWhenCancelled) {
  constexpr int32_t kStylesId = 103;
  auto* config = new CountingConfiguration;
  fx_.app.configuration.reset(config);
  const int comment = static_cast<int>(ColourStyle::Comment);
  EXPECT_EQ(StyleRgb(ColourStyle::Comment), 0x0000FFu);  // stored as 0x00BBGGRR: blue
  Script([&](Dialog& d) {
    Choose(d, kStylesId, comment);
    // The queued answer is what the colour chooser returns for the double-clicked style.
    fx_.frontend.promptAnswers.push_back("#336699");
    d.Notify(Index(d, kStylesId), ControlNotice::DoubleClicked);
    EXPECT_FALSE(d.ended()) << "a double click on a style does not press OK";
    d.Escape();
  });
  const int refreshes = fx_.frontend.refreshCount;
  EXPECT_FALSE(RunLanguageKeywordsDialog(fx_.app, Language::C));
  // "#336699" is red 0x33, green 0x66, blue 0x99. StyleRgb reports 0x336699, while the table's
  // colour holds the bytes reversed as 0x996633.
  EXPECT_EQ(StyleRgb(ColourStyle::Comment), 0x336699u);
  EXPECT_EQ(CurrentSyntaxStyles()[static_cast<size_t>(comment)].colour, 0x996633u);
  // The double click counts one change and causes at least one refresh, even though the dialog
  // then ended by Escape.
  EXPECT_EQ(config->changes, 1);
  EXPECT_GT(fx_.frontend.refreshCount, refreshes);

  // A cancelled chooser changes nothing.
  Script([&](Dialog& d) {
    Choose(d, kStylesId, comment);
    // std::nullopt is a cancelled chooser: the colour and the change count stay as they were.
    fx_.frontend.promptAnswers.push_back(std::nullopt);
    d.Notify(Index(d, kStylesId), ControlNotice::DoubleClicked);
    d.Escape();
  });
  RunLanguageKeywordsDialog(fx_.app, Language::C);
  EXPECT_EQ(StyleRgb(ColourStyle::Comment), 0x336699u);
  EXPECT_EQ(config->changes, 1);
}

TEST_F(DocumentOptionsTest, SyntaxColorAppliesAtOnceAndCancelPutsTheTableBack) {
  constexpr int32_t kStylesId = 101, kColoringId = 102, kColorId = 103;
  auto* config = new CountingConfiguration;
  fx_.app.configuration.reset(config);
  const int keyword = static_cast<int>(ColourStyle::Keyword);
  // Color.. and the switch apply at once; Cancel puts both back.
  Script([&](Dialog& d) {
    Choose(d, kStylesId, keyword);
    fx_.frontend.promptAnswers.push_back("#FF0000");
    Click(d, kColorId);
    EXPECT_EQ(StyleRgb(ColourStyle::Keyword), 0xFF0000u);
    Click(d, kColoringId);
    EXPECT_FALSE(SyntaxColoring());
    d.Escape();
  });
  // Command number 408 opens the dialog titled kSyntaxColorTitle. Escape returns false after the
  // colour and the switch had already applied.
  EXPECT_FALSE(RunCommand(fx_.app, 408));
  EXPECT_EQ(CurrentSyntaxStyles(), DefaultSyntaxStyles());
  EXPECT_TRUE(SyntaxColoring());
  // Two changes reached the configuration, although the styles and the switch end as they began.
  EXPECT_EQ(config->changes, 2);

  // OK keeps the change; Reset.. asks and, on Yes, restores the defaults.
  fx_.frontend.ExpectDialog(kSyntaxColorTitle,
                            {"set Color Style = Number", "press Color..", "press OK"});
  // This answer feeds the Color.. chooser that the expected steps press.
  fx_.frontend.promptAnswers.push_back("#00FF00");
  EXPECT_TRUE(RunCommand(fx_.app, 408));
  EXPECT_EQ(StyleRgb(ColourStyle::Number), 0x00FF00u);
  fx_.frontend.answers = {AlertButton::Yes};
  // Reset.. asks kResetStylesQuestion, and the queued Yes lets it restore the default styles
  // before OK.
  fx_.frontend.ExpectDialog(kSyntaxColorTitle, {"press Reset..", "press OK"});
  EXPECT_TRUE(RunCommand(fx_.app, 408));
  EXPECT_EQ(CurrentSyntaxStyles(), DefaultSyntaxStyles());
  EXPECT_TRUE(Said("question: " + std::string(kResetStylesQuestion)));
}

}  // namespace
}  // namespace codalith
