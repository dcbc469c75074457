#pragma once
// Printing: text pages laid out on printer sheets. A sheet holds one to five columns, each
// column one page of the document; headers and footers come from title strings with
// substitution codes; a cover page may come first. The layout and the page loop live here,
// free of any printer: they draw on a PrintSurface, which the user interface makes from its
// printer or PDF writer (and tests make from a recorder).
//
// The page setup record (216 bytes, the configuration's Page Setup section, little-endian):
//
//   0  u32 flags: 0x1 landscape, 0x2 borders, 0x4 header per column, 0x8 footer per column,
//              0x10 cover page
//   4  u32 left, 8 top, 12 right, 16 bottom margin, in 1/7200 inch
//  20  u32 columns per sheet (1..5)
//  24  64 bytes header title, 88 footer title, 152 cover title (zero-terminated)

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/command_row.h"
#include "base/print_surface.h"

namespace codalith {

struct App;
struct FileBuffer;

inline constexpr uint32_t kPageLandscape = 0x1;
inline constexpr uint32_t kPageBorders = 0x2;
inline constexpr uint32_t kPageHeaderPerColumn = 0x4;
inline constexpr uint32_t kPageFooterPerColumn = 0x8;
inline constexpr uint32_t kPageCover = 0x10;
inline constexpr std::size_t kPageSetupBytes = 216;
inline constexpr std::size_t kTitleBytes = 64;

struct PageSetup {
  uint32_t flags = kPageFooterPerColumn;
  uint32_t left = 3600, top = 3600, right = 3600, bottom = 3600;
  uint32_t columns = 1;
  std::string header = "&F";
  std::string footer = "Page &P";
  std::string cover = "&F&/&D  &T";

  std::string Bytes() const;
  // nullopt when the bytes are not a whole record or a field is out of its range.
  static std::optional<PageSetup> Read(std::string_view bytes);
};

// The program's page setup (configuration data).
PageSetup& ProgramPageSetup();

enum class PrintEvent { Begin = 1, End, Body, Header, Footer, PageBegins, PageEnds, Count, Cover };

struct PrintJob;
// Answers an event; `text` receives header, footer and cover texts. Returning nullopt passes the
// event on to its default.
using PageCallback =
    std::function<std::optional<bool>(PrintJob&, PrintEvent, const PrintRect&, std::string*)>;

struct PrintJob {
  std::string name;  // the file's name (at most 255 characters)
  PageSetup setup;
  int32_t firstPage = 0;
  int32_t lastPage = kUnknownLastPage;
  int32_t page = 0;  // the current page
  int32_t copies = 1;
  bool twoSided = false;
  bool counting = false;
  int32_t count = 0;  // pages counted (the callback sets it for Count); 0 unknown
  int32_t sheets = 0;
  PrintSurface* surface = nullptr;  // what the job draws on, while it runs
  PageCallback callback;
  std::function<void(const std::string&)> progress;  // "Printing: NAME\n\nPage N"
  // The clock the title codes read (seconds since the epoch); now when unset.
  std::function<int64_t()> now;
};

// The title string with its codes expanded (&F &D &T &P &N; && &/ &C &L &R kept for the layout;
// others dropped), at most size - 1 characters.
std::string ExpandTitleString(const PrintJob& job, std::string_view title,
                              std::size_t size = kTitleBytes);
// Lays an expanded title out in the rectangle: &/ a new line, &C &L &R the alignment of the
// segment that follows (centred by default), && one "&", &B &I &U bold, italic, underline.
void LayoutTitle(PrintSurface& surface, const PrintRect& rect, std::string_view text);

// The printable rectangle of column `column` (0-based) of a sheet.
PrintRect ColumnRect(const PrintSurface& surface, const PageSetup& setup, int32_t column);

// Prints the job: the pages counted (paginated when the callback cannot tell), the cover,
// every copy of the page range. False when cancelled or nothing could be printed.
bool RunPrintJob(PrintJob& job, PrintSurface& surface);

// The callback that prints a file's lines, tabs expanded, `tabWidth` columns a tab.
PageCallback FilePageCallback(FileBuffer& buffer, int32_t tabWidth);

// Prints the current file through the front end's surface; "Print..." (282).
CommandStatus HandlePrint(App& app, CommandNumber command);
// Prints a file to a PDF; false with the reason.
bool PrintFileToPdf(App& app, const std::string& file, const std::string& pdf, std::string* reason);
// "Page Setup..." (70).
CommandStatus HandlePageSetup(App& app, CommandNumber command);

}  // namespace codalith
