// Search Files, Replace Files, Look Up References and Project-Wide Rename over files on disk
// and open buffers, into SEARCH.OUT.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/batch_frontend.h"
#include "base/command_numbers.h"
#include "buffers/file_buffer.h"
#include "core/services.h"
#include "editor/editing_fixture.h"
#include "editor/multi_file_commands.h"
#include "editor/multi_file_search.h"
#include "editor/results_buffer.h"
#include "editor/search_files_dialog.h"
#include "editor/typing.h"
#include "platform/file_io.h"
#include "search/replace_run.h"
#include "search/search_dialog_driver.h"
#include "search/search_options.h"
#include "test_support.h"

namespace codalith {
namespace {

using codalith::testing::Click;
using codalith::testing::Type;

// A project of the files given, whose Quick Search Index says "cannot occur" for the files
// named in `absent`; it records the words it was asked about.
class FakeProjects final : public ProjectService {
 public:
  bool IsOpen(App&) override { return true; }
  std::string Directory(App&) override { return directory; }
  std::vector<std::string> FilePaths(App&) override { return files; }
  bool HasQuickSearchIndex(App&) override { return index; }
  // Returns one byte per project file, in the order of `files`: 1 where the file may hold the word
  // and 0 for a file listed in `absent`. Each word asked is recorded, so a test can tell whether
  // the index was consulted at all.
  std::vector<uint8_t> QuickSearchCandidates(App&, std::string_view word) override {
    asked.emplace_back(word);
    std::vector<uint8_t> may;
    for (const std::string& f : files) may.push_back(!absent.count(f));
    return may;
  }

  std::string directory;
  std::vector<std::string> files;
  // When false, HasQuickSearchIndex reports no index, so a search has to read every project file.
  bool index = true;
  std::set<std::string> absent;
  // Grows with each QuickSearchCandidates call; a test clears it before each case it checks.
  std::vector<std::string> asked;
};

class MultiFileSearchTest : public EditingTest {
 protected:
  // Search state is reset so no pattern or option carries over between tests. The startup
  // directory is the test's own directory, which is where Results() looks for the results file.
  // Normalized file names and confirmed replacements both start off; a test that needs them sets
  // them again.
  void SetUp() override {
    EditingTest::SetUp();
    ResetSearchState();
    app().dirs.startup = dir_.path();
    CurrentSearch().options.flags &= ~(kSearchNormalizeFileNames | kSearchConfirmReplacements);
  }
  void TearDown() override {
    ResetSearchState();
    EditingTest::TearDown();
  }
  // Installs a fresh fake as the app's project service and returns a reference to it. The app owns
  // the fake, so a later Project call destroys the one returned before.
  FakeProjects& Project(std::vector<std::string> files) {
    auto fake = std::make_unique<FakeProjects>();
    fake->directory = dir_.path();
    fake->files = std::move(files);
    FakeProjects& f = *fake;
    app().projects = std::move(fake);
    return f;
  }
  // `on` is set first and `off` cleared after, so a flag named in both ends up cleared. For
  // example, flags 0101 with on 0010 and off 0100 give 0011.
  static void Options(uint32_t on, uint32_t off = 0) {
    SearchOptions& o = CurrentSearch().options;
    o.flags = (o.flags | on) & ~off;
  }
  FileBuffer* Results() { return FindFileBuffer(dir_.File(kResultsFileName)); }
  // Compares whole lines the frontend recorded, prefix included, such as "status: ..." or "error:
  // ...".
  bool Said(const std::string& line) const {
    const auto& l = fx_->frontend.lines;
    return std::find(l.begin(), l.end(), line) != l.end();
  }
  // Answers the next Search Files or Replace Files dialog.
  void AnswerFiles(const std::string& pattern, const std::string& fileField, int32_t button,
                   std::optional<std::string> replacement = std::nullopt) {
    // The script is queued and runs when the command shows its dialog, so its arguments are
    // captured by value. The pattern, the optional replacement and the file field are typed before
    // the button is clicked. The button picks the scope: kFilesAllId for every matching file,
    // kOkId for the one file named.
    frontend().dialogScripts.push_back([=](Dialog& d) {
      Type(d, kFilesPatternId, pattern);
      if (replacement) Type(d, kFilesReplacementId, *replacement);
      Type(d, kFilesNameId, fileField);
      Click(d, button);
    });
  }
};

TEST_F(MultiFileSearchTest, SearchFilesListsDiskFilesAndOpenBuffersIntoOneBlock) {
  const std::string a = Write("a.c", "int x;\nfloat y;\r\nint z;\n");
  const std::string b = Write("b.c", "char c;\n");
  // An open file is searched as the buffer holds it, unsaved changes and all.
  DocumentWindow* w = Open("nothing here\n", "c.c");
  // Typing at the start of c.c makes its first line "int w; nothing here". EndTyping closes the
  // typing run before the search reads the buffer.
  Caret(w, 0, 0);
  ASSERT_TRUE(TypeText(app().typing, *w, "int w; "));
  EndTyping(app().typing);
  Options(kSearchListLineNumbers);
  AnswerFiles("int", "*.c", kFilesAllId);
  EXPECT_TRUE(Run(kCmdSearchFiles));
  FileBuffer* out = Results();
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(Lines(*out),
            (std::vector<std::string>{"---- int Matches (3) ----", a + ":1:int x;", a + ":3:int z;",
                                      dir_.File("c.c") + ":1:int w; nothing here"}));
  EXPECT_TRUE(Said("status: 3 Matches in 2 files (3 searched)"));
  EXPECT_EQ(CurrentSearch().pattern, "int");

  // "Search" takes the one file named; a second block keeps the first one's count. File names
  // alone list one line per file; Find Non-Matching lists the other lines.
  Options(kSearchFindNonMatching, kSearchListLineNumbers | kSearchListLineText);
  AnswerFiles("float", "a.c", kOkId);
  EXPECT_TRUE(Run(kCmdSearchFiles));
  std::vector<std::string> lines = Lines(*out);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "---- int Matches (3) ----");
  EXPECT_EQ(lines[4], "---- float Matches (1) ----");
  EXPECT_EQ(lines[5], a);
  (void)b;

  // The results buffer is never searched, also when it is named.
  Options(0, kSearchFindNonMatching);
  AnswerFiles("int", out->name, kOkId);
  EXPECT_FALSE(Run(kCmdSearchFiles));
  EXPECT_EQ(Errors().back(), "Can't search " + out->name + ".");
  EXPECT_EQ(Lines(*out).size(), 6u);
}

TEST_F(MultiFileSearchTest, AFileThatCannotBeReadIsNamedAndNotCountedAsNoMatch) {
  const std::string a = Write("a.c", "key\n");
  std::optional<ResultBlock> block = OpenResultsBuffer(app(), "key");
  ASSERT_TRUE(block);
  std::unique_ptr<CompiledPattern> p;
  ASSERT_EQ(TryCompilePattern("key", {}, p), PatternStatus::Ok);
  SearchCounts counts;
  // gone.c is never written, so it cannot be read. It is still counted among the 2 files searched,
  // but not as a file without a match.
  EXPECT_EQ(SearchFiles(app(), {{dir_.File("gone.c"), -1}, {a, -1}}, *p, *block, counts),
            SearchRunEnd::Completed);
  // The header with the final count is read only after the block is finished, as in every direct
  // call here.
  FinishResultBlock(app(), *block);
  EXPECT_EQ(Lines(*block->buffer),
            (std::vector<std::string>{"---- key Matches (1) ----",
                                      "Can't search " + dir_.File("gone.c") + ".", a + ":key"}));
  EXPECT_EQ(counts.unreadable, 1);
  EXPECT_EQ(SearchStatusText(counts), "1 Matches in 1 files (2 searched); 1 could not be read");
}

TEST_F(MultiFileSearchTest, TheQuickSearchIndexDecidesWhichProjectFilesAreRead) {
  const std::string a = Write("a.c", "alpha beta\n");
  const std::string b = Write("b.c", "alpha\n");
  const std::string c = Write("c.c", "alphabet\n");
  FakeProjects& project = Project({a, b, c});
  // b.c does contain "alpha", so when the index is used, a search of only 2 files proves b.c was
  // skipped on the index's word.
  project.absent = {b};  // the index is wrong about b.c on purpose: it must not be read
  const struct {
    const char* pattern;
    uint32_t on, off;
    bool indexed;
  } cases[] = {
      {"alpha", kSearchWholeWords, 0, true},
      {"al", kSearchWholeWords, 0, true},  // two characters are enough
      {"a", kSearchWholeWords, 0, false},
      {"alpha", 0, kSearchWholeWords, false},
      {"alph.", kSearchWholeWords | kSearchRegularExpressions, 0, false},
      {"alpha", kSearchWholeWords | kSearchFindNonMatching, 0, false},
      {"alpha", kSearchWholeWords, kSearchUseQuickIndex, false},
      {"9lives", kSearchWholeWords, 0, false},  // not a word the index keeps
  };
  // Each case starts from reset state, and normalized names stay off so results keep the paths as
  // written. The pattern is compiled with the same regular-expression and whole-word settings as
  // the flags.
  for (const auto& t : cases) {
    SCOPED_TRACE(t.pattern);
    ResetSearchState();
    Options(t.on, t.off | kSearchNormalizeFileNames);
    project.asked.clear();
    std::unique_ptr<CompiledPattern> p;
    ASSERT_EQ(TryCompilePattern(t.pattern,
                                {.regularExpression = (t.on & kSearchRegularExpressions) != 0,
                                 .wholeWords = (t.on & kSearchWholeWords) != 0},
                                p),
              PatternStatus::Ok);
    std::optional<ResultBlock> block = OpenResultsBuffer(app(), t.pattern);
    ASSERT_TRUE(block);
    SearchCounts counts;
    SearchFiles(app(), ProjectSearchTargets(app()), *p, *block, counts);
    FinishResultBlock(app(), *block);
    EXPECT_EQ(counts.indexUsed, t.indexed);
    EXPECT_EQ(project.asked,
              t.indexed ? std::vector<std::string>{t.pattern} : std::vector<std::string>{});
    // The index is used only for a whole word of at least two characters with no regular
    // expression, no Find Non-Matching, and quick index use left on. Without it, all three files
    // are read.
    EXPECT_EQ(counts.filesSearched, t.indexed ? 2 : 3);
  }
  // A file open with unsaved changes is always searched.
  DocumentWindow* w = Open("alpha\n", "b.c");
  ASSERT_TRUE(TypeText(app().typing, *w, "x "));
  EndTyping(app().typing);
  ResetSearchState();
  Options(kSearchWholeWords);
  // The word is given with spaces around it, and the pattern kept is the trimmed "alpha".
  ASSERT_EQ(SearchReferences(app(), "  alpha ", /*touchFiles=*/false), CommandStatus::Done);
  EXPECT_TRUE(Said("status: 2 Matches in 2 files")) << "the index word test lets b.c through";
  EXPECT_EQ(CurrentSearch().pattern, "alpha");
}

TEST_F(MultiFileSearchTest, ReferencesTakeTheWordLiterallyAndPutTheOptionsBack) {
  // Of these lines only the first holds "x$y" as written, as a whole word, in that case. The
  // regular-expression, ignore-case and Find Non-Matching options set here do not apply to
  // references, which also list line text with file names off.
  const std::string a = Write("a.c", "x$y = 1;\nax$y;\nX$Y;\nx = y;\n");
  Project({a}).index = false;
  Options(kSearchRegularExpressions | kSearchIgnoreCase | kSearchFindNonMatching,
          kSearchListFileNames);
  const uint32_t before = CurrentSearch().options.flags;
  ASSERT_EQ(SearchReferences(app(), "x$y", /*touchFiles=*/false), CommandStatus::Done);
  EXPECT_EQ(Lines(*Results()),
            (std::vector<std::string>{"---- x$y Matches (1) ----", a + ":x$y = 1;"}));
  EXPECT_EQ(CurrentSearch().options.flags, before);
  // A word of only blanks cancels without a search.
  EXPECT_EQ(SearchReferences(app(), " \t", /*touchFiles=*/false), CommandStatus::Cancelled);
}

TEST_F(MultiFileSearchTest, ProjectWideRenameReplacesTheLiteralWholeNameAndListsTheLines) {
  // Only the first and third lines hold "a$b" as a whole name in that case: three replacements on
  // two lines. "xa$b" and "A$B" stay untouched.
  const std::string a = Write("a.c", "int a$b;\nint xa$b;\nuse(a$b, a$b);\nA$B\n");
  const std::string b = Write("b.c", "nothing\n");
  Project({a, b}).index = false;
  RenameRequest r;
  r.oldName = "a$b";
  // "$1" is copied as written, not read as a group reference.
  r.newName = "c$1";  // used literally
  ASSERT_EQ(RenameInProject(app(), r), CommandStatus::Done);
  EXPECT_EQ(Read("a.c"), "int c$1;\nint xa$b;\nuse(c$1, c$1);\nA$B\n");
  EXPECT_EQ(Read("b.c"), "nothing\n");
  EXPECT_FALSE(Said("status: Opening " + b)) << "a file without the name is read, never opened";
  EXPECT_TRUE(Said("status: Opening " + a));
  EXPECT_EQ(FindFileBuffer(a), nullptr) << "a file not open before is closed again";
  EXPECT_EQ(Lines(*Results()), (std::vector<std::string>{"---- a$b Matches (2) ----",
                                                         a + ":int a$b;", a + ":use(a$b, a$b);"}));
  EXPECT_TRUE(Said("status: 3 replacements"));

  // Equal names cancel before any file is touched.
  r.newName = r.oldName = "same";
  EXPECT_EQ(RenameInProject(app(), r), CommandStatus::Cancelled);
  EXPECT_TRUE(Said("info: Old and New names are the same.  Nothing was renamed."));
}

TEST_F(MultiFileSearchTest, ReplaceFilesSavesChangedFilesAndAsksToGoOnAfterAStop) {
  // The second line is kMaxReplacedLine - 1 characters long. Replacing both "a"s with "XY" adds
  // one character each, taking it past the limit. The first line "aa" becomes "XYXY" first: 2
  // replacements, saved before the stop.
  const std::string nearly(kMaxReplacedLine - 3, 'z');
  const std::string a = Write("a.c", "aa\n" + nearly + "aa\n");
  const std::string b = Write("b.c", "a\n");
  // The first file stops at its long line (said, then asked); "No" ends the command.
  frontend().answers.push_back(AlertButton::Ok);
  frontend().answers.push_back(AlertButton::No);
  AnswerFiles("a", "*.c", kFilesAllId, std::string("XY"));
  EXPECT_FALSE(Run(kCmdReplaceFiles));
  EXPECT_EQ(Read("a.c"), "XYXY\n" + nearly + "aa\n");
  EXPECT_EQ(Read("b.c"), "a\n");
  EXPECT_TRUE(Said("error: Replacing stopped at line 2 of " + a +
                   ": the line would pass the limit of 2039 characters."));
  EXPECT_TRUE(Said("question: Do you want to continue searching other files?"));
  EXPECT_TRUE(Said("status: 2 replacements"));

  // "Yes" goes on with the next file.
  frontend().answers.push_back(AlertButton::Ok);
  frontend().answers.push_back(AlertButton::Yes);
  // a.c stops at its long line again, since its first line no longer holds an "a". This time Yes
  // goes on to b.c.
  AnswerFiles("a", "*.c", kFilesAllId, std::string("XY"));
  EXPECT_TRUE(Run(kCmdReplaceFiles));
  EXPECT_EQ(Read("b.c"), "XY\n");
  EXPECT_EQ(CurrentSearch().replacement, "XY");
}

// "x*" matches the empty string at every position. The run has to step past each empty match and
// still end, removing only the two x's.
TEST_F(MultiFileSearchTest, EmptyMatchesInManyFilesEnd) {
  const std::string a = Write("a.c", "xxa\nb\n");
  std::unique_ptr<CompiledPattern> p;
  ASSERT_EQ(TryCompilePattern("x*", {.regularExpression = true}, p), PatternStatus::Ok);
  CurrentSearch().options.flags |= kSearchRegularExpressions;
  int32_t count = 0;
  EXPECT_EQ(ReplaceInFiles(app(), {{a, -1}}, *p, "", {}, nullptr, count),
            ReplaceFilesEnd::Completed);
  EXPECT_EQ(Read("a.c"), "a\nb\n");
}

}  // namespace
}  // namespace codalith
