// Page layout through a recording surface: sheets and columns, two-sided blanks, title codes,
// the cover, headers and footers, and a file's lines on the pages.

#include "editor/print_job.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "buffers/line_store_fixture.h"

namespace codalith {
namespace {

// A letter-sized sheet at 100 pixels an inch; every character 10 pixels wide, lines 20 high.
class RecordingSurface final : public PrintSurface {
 public:
  int32_t DpiX() const override { return 100; }
  int32_t DpiY() const override { return 100; }
  int32_t PageWidth() const override { return 850; }
  int32_t PageHeight() const override { return 1100; }
  int32_t LineHeight() const override { return 20; }
  int32_t TextWidth(std::string_view text) const override {
    return static_cast<int32_t>(text.size()) * 10;
  }
  void SetStyle(bool, bool, bool) override {}
  void BeginSheet() override { sheets.emplace_back(); }
  void EndSheet() override {}
  void DrawText(int32_t x, int32_t y, std::string_view text, const PrintRect&) override {
    sheets.back().push_back({x, y, std::string(text)});
  }
  void DrawFrame(const PrintRect&) override { ++frames; }
  void DrawLine(int32_t, int32_t, int32_t, int32_t) override { ++lines; }

  struct Text {
    int32_t x, y;
    std::string text;
  };
  std::vector<std::vector<Text>> sheets;
  int frames = 0, lines = 0;
};

// A document of `pages` pages whose body is "page N".
PrintJob Pages(int32_t pages) {
  PrintJob job;
  job.name = "doc.c";
  job.setup.footer = "";
  job.now = [] { return int64_t{0}; };
  job.callback = [pages](PrintJob& j, PrintEvent event, const PrintRect& rect,
                         std::string*) -> std::optional<bool> {
    switch (event) {
      case PrintEvent::Count:
        j.count = pages;
        return true;
      case PrintEvent::PageBegins:
        return j.page < pages;
      case PrintEvent::Body:
        j.surface->DrawText(rect.left, rect.top, "page " + std::to_string(j.page + 1), rect);
        return true;
      default:
        return std::nullopt;
    }
  };
  return job;
}

std::vector<std::string> Texts(const std::vector<RecordingSurface::Text>& sheet) {
  std::vector<std::string> out;
  for (const auto& t : sheet) out.push_back(t.text);
  return out;
}

TEST(PrintJob, ColumnsFillSheetsAndTwoSidedPrintingEndsOnABackSide) {
  {
    RecordingSurface s;
    PrintJob job = Pages(7);
    job.setup.columns = 3;
    job.setup.header = "";
    job.setup.flags |= kPageBorders;
    ASSERT_TRUE(RunPrintJob(job, s));
    ASSERT_EQ(s.sheets.size(), 3u);
    EXPECT_EQ(Texts(s.sheets[2]), std::vector<std::string>{"page 7"});
    EXPECT_EQ(s.frames, 3);
    EXPECT_EQ(s.lines, 6) << "a line between every two columns of each sheet";
    // The three columns of a sheet sit side by side.
    EXPECT_LT(s.sheets[0][0].x, s.sheets[0][1].x);
    EXPECT_LT(s.sheets[0][1].x, s.sheets[0][2].x);
  }
  {
    RecordingSurface s;
    PrintJob job = Pages(5);
    job.twoSided = true;
    ASSERT_TRUE(RunPrintJob(job, s));
    EXPECT_EQ(s.sheets.size(), 6u);
    EXPECT_TRUE(s.sheets.back().empty());
  }
  {
    // A page range and two copies.
    RecordingSurface s;
    PrintJob job = Pages(5);
    job.setup.header = "";
    job.firstPage = 1;
    job.lastPage = 2;
    job.copies = 2;
    ASSERT_TRUE(RunPrintJob(job, s));
    ASSERT_EQ(s.sheets.size(), 4u);
    EXPECT_EQ(Texts(s.sheets[3]), std::vector<std::string>{"page 3"});
  }
}

TEST(PrintJob, TitleCodes) {
  PrintJob job;
  job.name = "read_write.c";
  job.page = 4;
  job.firstPage = 0;
  job.lastPage = 9;
  job.now = [] { return int64_t{0}; };
  const struct {
    const char* title;
    const char* want;
  } cases[] = {
      {"&F", "read_write.c"},
      {"Page &P of &N", "Page 5 of 10"},
      {"a&&b&/c&Ld&Xe",
       "a&&b&/c&Ld"
       "e"},
      {"&b&i&u", "&B&I&U"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandTitleString(job, c.title), c.want) << c.title;
  job.lastPage = kUnknownLastPage;
  EXPECT_EQ(ExpandTitleString(job, "&N"), "unknown number");
  EXPECT_EQ(ExpandTitleString(job, std::string(100, 'x')).size(), 63u);
  // Date and time as month/day/year and hours:minutes:seconds.
  const std::string stamp = ExpandTitleString(job, "&D  &T");
  ASSERT_EQ(stamp.size(), 18u) << stamp;
  EXPECT_EQ(stamp[2], '/');
  EXPECT_EQ(stamp.substr(8, 2), "  ");
  EXPECT_EQ(stamp[12], ':');
}

TEST(PrintJob, CoverHeadersAndFooters) {
  RecordingSurface s;
  PrintJob job = Pages(2);
  job.setup.flags = kPageCover | kPageHeaderPerColumn;
  job.setup.header = "";
  job.setup.footer = "&LPage &P&R&F";
  ASSERT_TRUE(RunPrintJob(job, s));
  ASSERT_EQ(s.sheets.size(), 3u);
  // The cover: the file name on one line, the date and time on the next.
  ASSERT_EQ(s.sheets[0].size(), 2u);
  EXPECT_EQ(s.sheets[0][0].text, "doc.c");
  EXPECT_EQ(s.sheets[0][1].y, s.sheets[0][0].y + 20);
  EXPECT_EQ(s.sheets[0][0].y, (1100 - 2 * 20) / 2) << "two lines centred on the sheet";
  // An empty header prints nothing; the footer's segments go left and right.
  EXPECT_EQ(Texts(s.sheets[1]), (std::vector<std::string>{"Page 1", "doc.c", "page 1"}));
  const PrintRect column = ColumnRect(s, job.setup, 0);
  EXPECT_EQ(s.sheets[1][0].x, column.left);
  EXPECT_EQ(s.sheets[1][1].x, column.right - 50);
  EXPECT_GT(s.sheets[1][0].y, column.bottom);
}

TEST(PrintJob, PageSetupRecord) {
  PageSetup setup;
  setup.flags = kPageLandscape | kPageCover;
  setup.columns = 4;
  setup.header = "&F";
  setup.cover = std::string(80, 'c');
  const std::string bytes = setup.Bytes();
  ASSERT_EQ(bytes.size(), kPageSetupBytes);
  std::optional<PageSetup> back = PageSetup::Read(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->columns, 4u);
  EXPECT_EQ(back->flags, setup.flags);
  EXPECT_EQ(back->cover, std::string(63, 'c'));
  for (uint32_t columns : {0u, 6u}) {
    std::string bad = bytes;
    bad[20] = static_cast<char>(columns);
    EXPECT_FALSE(PageSetup::Read(bad)) << columns;
  }
  EXPECT_FALSE(PageSetup::Read(bytes.substr(1)));
}

class FilePrintTest : public LineStoreTest {};

TEST_F(FilePrintTest, AFilePrintsItsLinesWithTabsExpandedPageByPage) {
  std::string text;
  for (int i = 1; i <= 100; ++i) text += "\tline " + std::to_string(i) + "\n";
  FileBuffer* b = Load(text, "lines.c");
  RecordingSurface s;
  PrintJob job;
  job.name = "lines.c";
  job.setup.header = "";
  job.setup.footer = "";
  job.callback = FilePageCallback(*b, 4);
  ASSERT_TRUE(RunPrintJob(job, s));
  // 10 inches of column, 20-pixel lines: 50 lines a page; the count says 3 pages, but the
  // lines end with the second and no blank sheet follows.
  ASSERT_EQ(s.sheets.size(), 2u);
  ASSERT_EQ(s.sheets[0].size(), 50u);
  EXPECT_EQ(s.sheets[0][0].text, "    line 1");
  EXPECT_EQ(s.sheets[1].back().text, "    line 100");
}

}  // namespace
}  // namespace codalith
