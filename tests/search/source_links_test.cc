// Mark lists and source links over the line store: marks follow edits, come back with undo,
// round-trip through their stored form; links lead to where their destination went.

#include <gtest/gtest.h>

#include "buffers/line_store_fixture.h"
#include "buffers/state_file.h"
#include "search/mark_lists.h"
#include "search/source_links.h"

namespace codalith {
namespace {

class SourceLinksTest : public LineStoreTest {
 protected:
  void SetUp() override {
    LineStoreTest::SetUp();
    InstallMarkStore();
    ResetMarkStore();
    ResetSourceLinks();
  }
  void TearDown() override {
    ResetSourceLinks();
    LineStoreTest::TearDown();
  }
  static std::string Numbered(int n, const char* prefix = "line ") {
    std::string s;
    for (int i = 1; i <= n; ++i) s += prefix + std::to_string(i) + "\n";
    return s;
  }
  // One edit in its own bracket, so that undo takes it back as one step.
  template <typename F>
  static void Edit(FileBuffer& b, F f) {
    EditBracket e(b);
    ASSERT_TRUE(e.ok());
    f();
    ASSERT_TRUE(e.End());
  }
  static int32_t BookmarkLine(const FileBuffer& b, const char* name) {
    const MarkList* l = FindMarkList(b, MarkListKind::Bookmarks);
    const Mark* m = l ? l->Find(MarkKind::Bookmark, name) : nullptr;
    return m ? m->line : -1;
  }
};

TEST_F(SourceLinksTest, MarksMoveWithInsertedAndDeletedLinesAndGoWithTheirLine) {
  FileBuffer* b = Load(Numbered(10));
  for (int line : {1, 4, 8}) ASSERT_TRUE(SetBookmark(*b, "m" + std::to_string(line), line, 2));
  Edit(*b, [&] {
    ASSERT_TRUE(InsertLine(*b, 0, "new first"));
    ASSERT_TRUE(InsertLine(*b, 5, "new sixth"));  // between m1 (now 2) and m4 (now 5 -> 6)
    ASSERT_TRUE(DeleteLines(*b, 10, 1));          // m8, now on line 10, goes with it
    ASSERT_TRUE(ReplaceLine(*b, 2, "changed"));   // a changed line keeps its mark
  });
  EXPECT_EQ(BookmarkLine(*b, "m1"), 2);
  EXPECT_EQ(BookmarkLine(*b, "m4"), 6);
  EXPECT_EQ(BookmarkLine(*b, "m8"), -1);
  // A bookmark of an existing name replaces it.
  ASSERT_TRUE(SetBookmark(*b, "m1", 7, 0));
  EXPECT_EQ(BookmarkLine(*b, "m1"), 7);
  EXPECT_EQ(FindMarkList(*b, MarkListKind::Bookmarks)->marks().size(), 2u);
}

TEST_F(SourceLinksTest, UndoAndRedoBringBackTheMarksOfTheirText) {
  FileBuffer* b = Load(Numbered(10));
  FileBuffer* out = Load("result one\nresult two\n", "out.txt");
  ASSERT_TRUE(SetBookmark(*b, "keep", 5, 0));
  ASSERT_TRUE(AddSourceLink(*out, 1, b->name, 6));
  ASSERT_EQ(ResolveLink(*out, 1).line, 6);
  // Deleting the lines takes the bookmark and the link's target mark away...
  Edit(*b, [&] { ASSERT_TRUE(DeleteLines(*b, 3, 5)); });
  EXPECT_EQ(BookmarkLine(*b, "keep"), -1);
  EXPECT_EQ(ResolveLink(*out, 1).answer, LinkAnswer::Gone);
  // ...undo brings both back on their lines, redo takes them away again.
  ASSERT_EQ(Undo(*b), CommandStatus::Done);
  EXPECT_EQ(BookmarkLine(*b, "keep"), 5);
  EXPECT_EQ(ResolveLink(*out, 1).line, 6);
  ASSERT_EQ(Redo(*b), CommandStatus::Done);
  EXPECT_EQ(BookmarkLine(*b, "keep"), -1);
  EXPECT_EQ(ResolveLink(*out, 1).answer, LinkAnswer::Gone);
  ASSERT_EQ(Undo(*b), CommandStatus::Done);
  EXPECT_EQ(BookmarkLine(*b, "keep"), 5);
  // The results buffer's own link list comes back with its text too.
  Edit(*out, [&] { ASSERT_TRUE(DeleteLines(*out, 1, 1)); });
  EXPECT_EQ(ResolveLink(*out, 0).answer, LinkAnswer::None);
  ASSERT_EQ(Undo(*out), CommandStatus::Done);
  EXPECT_EQ(ResolveLink(*out, 1).line, 6);
}

TEST_F(SourceLinksTest, ALinkFollowsItsDestinationOnceTheFileIsOpen) {
  FileBuffer* out = Load("a\nb\nc\n", "out.txt");
  const std::string path = dir_.File("dest.c");
  testing::WriteFileBytes(path, Numbered(200));
  // The destination is not open: the recorded line.
  ASSERT_TRUE(AddSourceLink(*out, 0, path, 99));
  ASSERT_TRUE(AddSourceLink(*out, 2, path, 150));
  ResolvedLink r = ResolveLink(*out, 0);
  EXPECT_EQ(r.answer, LinkAnswer::Found);
  EXPECT_EQ(r.file, path);
  EXPECT_EQ(r.line, 99);
  EXPECT_TRUE(r.fromSource);
  EXPECT_FALSE(HasLinkOnLine(*out, 1));

  // Opened and edited before anything asked: the links connect before the first change.
  FileBuffer* dest = Load(Numbered(200), "dest.c");
  Edit(*dest, [&] {
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(InsertLine(*dest, 0, "inserted"));
  });
  EXPECT_EQ(ResolveLink(*out, 0).line, 109);
  std::string text;
  ASSERT_TRUE(GetLineBytes(*dest, ResolveLink(*out, 0).line, text));
  EXPECT_EQ(text, "line 100");
  // The target mark leads back to the result line.
  EXPECT_TRUE(HasLinkOnLine(*dest, 109));
  r = ResolveLink(*dest, 109);
  EXPECT_FALSE(r.fromSource);
  EXPECT_EQ(r.file, out->name);
  EXPECT_EQ(r.line, 0);

  // The destination line deleted: that link is gone, the other one still leads right.
  Edit(*dest, [&] { ASSERT_TRUE(DeleteLines(*dest, 109, 1)); });
  EXPECT_EQ(ResolveLink(*out, 0).answer, LinkAnswer::Gone);
  EXPECT_EQ(ResolveLink(*out, 2).line, 159);
  // A link into its own file leads to the line it names.
  FileBuffer* self = Load("a\nb\nc\n", "self.txt");
  ASSERT_TRUE(AddSourceLink(*self, 0, self->name, 2));
  EXPECT_EQ(ResolveLink(*self, 0).line, 2);
  // Walking order is the order links were added.
  EXPECT_EQ(LinkSourceCount(*out), 2);
  EXPECT_EQ(LinkSourceIndex(*out, "@2"), 1);

  // Closing the source drops the target marks that lead back to it.
  ForgetLinksOf(*out);
  EXPECT_FALSE(HasLinkOnLine(*dest, 159));
}

TEST_F(SourceLinksTest, UndoDoesNotBringBackLinksIntoAClosedOrRenamedSource) {
  FileBuffer* b = Load(Numbered(10));
  FileBuffer* closing = Load("r\n", "closing.txt");
  FileBuffer* renamed = Load("s\n", "renamed.txt");
  ASSERT_TRUE(AddSourceLink(*closing, 0, b->name, 4));
  ASSERT_TRUE(AddSourceLink(*renamed, 0, b->name, 2));
  // Two edits, so that the undo list holds snapshots with both target marks.
  Edit(*b, [&] { ASSERT_TRUE(ReplaceLine(*b, 9, "x")); });
  Edit(*b, [&] { ASSERT_TRUE(ReplaceLine(*b, 8, "y")); });
  ForgetLinksOf(*closing);
  RenameLinkFile(renamed->name, "/elsewhere/renamed.txt");
  EXPECT_FALSE(HasLinkOnLine(*b, 4));
  for (int step = 0; step < 2; ++step) {
    ASSERT_EQ(Undo(*b), CommandStatus::Done);
    EXPECT_FALSE(HasLinkOnLine(*b, 4)) << step;
    EXPECT_EQ(ResolveLink(*b, 2).file, "/elsewhere/renamed.txt") << step;
  }
}

TEST_F(SourceLinksTest, ALinkNeverTakesTheNameOfAnotherLinkThatMoved) {
  FileBuffer* out = Load(Numbered(6, "r"), "out.txt");
  FileBuffer* dest = Load(Numbered(20), "dest.c");
  ASSERT_TRUE(AddSourceLink(*out, 5, dest->name, 10));
  // Lines deleted above: the link named "@5" now sits on line 2; its target "@10" on line 7.
  Edit(*out, [&] { ASSERT_TRUE(DeleteLines(*out, 0, 3)); });
  Edit(*dest, [&] { ASSERT_TRUE(DeleteLines(*dest, 0, 3)); });
  // New links on line 5 to line 10 get names of their own: the old link still leads right.
  Edit(*out, [&] {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(InsertLine(*out, LineCount(*out), "more"));
  });
  ASSERT_TRUE(AddSourceLink(*out, 5, dest->name, 10));
  EXPECT_EQ(ResolveLink(*out, 2).line, 7);
  EXPECT_EQ(ResolveLink(*out, 5).line, 10);
  // A second link on a line replaces the first.
  ASSERT_TRUE(AddSourceLink(*out, 5, dest->name, 12));
  EXPECT_EQ(ResolveLink(*out, 5).line, 12);
  EXPECT_EQ(LinkSourceCount(*out), 2);
}

TEST_F(SourceLinksTest, StoredListsRoundTripAndDamagedOnesAreDropped) {
  FileBuffer* b = Load(Numbered(5));
  ASSERT_TRUE(SetBookmark(*b, "a", 1, 3));
  ASSERT_TRUE(AddSourceLink(*b, 2, "/x/y.c", 41));
  ASSERT_TRUE(AddSourceLink(*b, 3, "/x/y.c", 7));
  const std::optional<StoredMarkList> marks = EncodeMarkList(*b, MarkListKind::Bookmarks);
  ASSERT_TRUE(marks);
  EXPECT_EQ(marks->count, 1);
  const std::string golden(
      "\x02\0\0\0"
      "\x01\0\0\0"
      "\x03\0\0\0"
      "\0\0\0\0"
      "\xff\xff\xff\xff"
      "\x01"
      "a"
      "\0"
      "\0\0\0\0",
      27);
  EXPECT_EQ(marks->bytes, golden);
  const std::optional<StoredMarkList> links = EncodeMarkList(*b, MarkListKind::Links);
  ASSERT_TRUE(links);
  EXPECT_EQ(links->count, 2);
  // Consecutive links to one file share its table entry.
  EXPECT_EQ(links->bytes.substr(links->bytes.size() - 12),
            std::string("\x01\0\0\0\x06\0/x/y.c", 12));
  EXPECT_FALSE(EncodeMarkList(*b, MarkListKind::History));

  FileBuffer* c = Load(Numbered(5), "g.txt");
  DecodeMarkList(*c, MarkListKind::Links, links);
  EXPECT_EQ(ResolveLink(*c, 2).line, 41);
  EXPECT_EQ(ResolveLink(*c, 3).line, 7);
  EXPECT_EQ(ResolveLink(*c, 3).file, "/x/y.c");
  // Cut short, a wrong kind, a file index past the table, marks past the text: dropped or left
  // out, never trusted.
  for (std::string bad :
       {links->bytes.substr(0, 20), "\x07" + links->bytes.substr(1),
        links->bytes.substr(0, links->bytes.size() - 12) + std::string("\0\0\0\0", 4)}) {
    DecodeMarkList(*c, MarkListKind::Links, StoredMarkList{2, bad});
    EXPECT_EQ(LinkSourceCount(*c), 0) << bad.size();
  }
  FileBuffer* shorter = Load("one\n", "h.txt");
  DecodeMarkList(*shorter, MarkListKind::Links, links);
  EXPECT_EQ(LinkSourceCount(*shorter), 0);
}

TEST_F(SourceLinksTest, ParseSourceLinksReadsFileAndLineGroups) {
  const struct {
    const char* line;
    const char* pattern;
    LinkOrder order;
    int32_t links;
    const char* file;
    int32_t target;
  } cases[] = {
      {"foo.c(12) : error", kDefaultLinkPattern, LinkOrder::FileThenLine, 1, "foo.c", 11},
      {"foo.c(0) : note", kDefaultLinkPattern, LinkOrder::FileThenLine, 1, "foo.c", 0},
      {"  foo.c(12) : error", kDefaultLinkPattern, LinkOrder::FileThenLine, 0, "", 0},
      {"12: in bar.h", "^\\([0-9]*\\): in \\(.*\\)", LinkOrder::LineThenFile, 1, "bar.h", 11},
      {"bar.h only", "^\\([a-z.]*\\) only", LinkOrder::FileThenLine, 1, "bar.h", 0},
      // "Line, then File" needs two groups: with one, no links.
      {"bar.h only", "^\\([a-z.]*\\) only", LinkOrder::LineThenFile, 0, "", 0},
      // The match must start at the line's start.
      {"x foo.c:3:", "\\([a-z.]*\\):\\([0-9]*\\):", LinkOrder::FileThenLine, 0, "", 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    FileBuffer* b = Load(std::string(c.line) + "\n", "out" + std::to_string(n++));
    ParseLinksRequest request;
    request.order = c.order;
    request.fullPath = [](const std::string& name) { return "/p/" + name; };
    EXPECT_EQ(ParseSourceLinks(*b, c.pattern, request), c.links);
    ASSERT_EQ(LinkSourceCount(*b), c.links);
    if (c.links == 0) continue;
    EXPECT_EQ(ResolveLink(*b, 0).file, std::string("/p/") + c.file);
    EXPECT_EQ(ResolveLink(*b, 0).line, c.target);
    EXPECT_EQ(CurrentLinkBuffer(), b);
  }
  FileBuffer* b = Load("x\n", "bad");
  EXPECT_EQ(ParseSourceLinks(*b, "x[a", {}), -1);
  EXPECT_EQ(Alerts().back(), "Error in regular expression.");
}

}  // namespace
}  // namespace codalith
