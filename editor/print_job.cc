/*
 * Keeps the page setup in a fixed byte layout and prints a document page by page through a
 * PrintSurface. A page is one column of a sheet. PageLoop walks page numbers, opens a sheet at
 * column 0 and closes it after the last column, draws borders, header and footer, and leaves the
 * body to the job's callback, asked through Ask with a default answer for each event. RunPrintJob
 * gets a page count from the callback or a dry run of PageLoop, clamps the range, prints the
 * optional cover sheet, then runs PageLoop once per copy. Titles pass through ExpandTitleString
 * for field codes and LayoutTitle for lines, alignment and style.
 */
#include "editor/print_job.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "base/format.h"
#include "buffers/file_buffer.h"
#include "buffers/line_store.h"
#include "platform/byte_order.h"

namespace codalith {

namespace {

// Reads one fixed title field starting at `at` up to its first zero byte; a field without a zero
// yields all kTitleBytes bytes.
std::string TitleField(std::string_view bytes, std::size_t at) {
  const std::string_view field = bytes.substr(at, kTitleBytes);
  return std::string(field.substr(0, field.find('\0')));
}

void PutTitle(std::string& out, const std::string& title) {
  // Writes exactly kTitleBytes bytes: at most kTitleBytes - 1 of text, the rest zeros, so every
  // field ends in a zero.
  std::string field = title.substr(0, kTitleBytes - 1);
  field.resize(kTitleBytes, '\0');
  out += field;
}

// Title text drawn across a rectangle, one line per "&/".
struct Segment {
  std::string text;
  char align = 'C';
  bool bold = false, italic = false, underline = false;
};

}  // namespace

std::string PageSetup::Bytes() const {
  std::string out;
  // Six 32-bit values, 24 bytes, then the header, footer and cover fields; Read takes them back at
  // the same offsets.
  for (uint32_t v : {flags, left, top, right, bottom, columns}) AppendU32(out, v);
  PutTitle(out, header);
  PutTitle(out, footer);
  PutTitle(out, cover);
  return out;
}

std::optional<PageSetup> PageSetup::Read(std::string_view bytes) {
  // Any other length, a column count outside 1..5, or a margin over 72000 units rejects the whole
  // record.
  if (bytes.size() != kPageSetupBytes) return std::nullopt;
  PageSetup s;
  uint32_t* fields[] = {&s.flags, &s.left, &s.top, &s.right, &s.bottom, &s.columns};
  for (std::size_t i = 0; i < 6; ++i) *fields[i] = LoadU32At(bytes, i * 4);
  if (s.columns < 1 || s.columns > 5) return std::nullopt;
  // Margins beyond ten inches would leave no page.
  for (uint32_t m : {s.left, s.top, s.right, s.bottom})
    if (m > 72000) return std::nullopt;
  // Offsets 24, 88 and 152: the titles follow the six values, 64 bytes apart, in the order Bytes
  // writes them.
  s.header = TitleField(bytes, 24);
  s.footer = TitleField(bytes, 88);
  s.cover = TitleField(bytes, 152);
  return s;
}

PageSetup& ProgramPageSetup() {
  // One setup for the whole program, default-constructed on first use; the print and page setup
  // commands read and write it.
  static PageSetup setup;
  return setup;
}

std::string ExpandTitleString(const PrintJob& job, std::string_view title, std::size_t size) {
  // job.now, when set, replaces the clock.
  const std::time_t now = job.now ? static_cast<std::time_t>(job.now()) : std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // Example: "&F page &P of &N" for "a.c" at page 2 of pages 0..4 gives "a.c page 3 of 5".
  std::string out;
  for (std::size_t i = 0; i < title.size(); ++i) {
    // An '&' that is the last character is kept as text.
    if (title[i] != '&' || i + 1 >= title.size()) {
      out += title[i];
      continue;
    }
    // The code letter is matched without regard to case; ++i consumes it.
    const char code = static_cast<char>(std::toupper(static_cast<unsigned char>(title[++i])));
    switch (code) {
      case 'F':
        out += job.name;
        break;
      case 'D':
        // Month, day and year modulo 100, two digits each.
        out += Format("%02d/%02d/%02d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year % 100);
        break;
      case 'T':
        out += Format("%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
        break;
      case 'P':
        // Pages count from zero inside the job and are shown from one.
        out += std::to_string(job.page + 1);
        break;
      case 'N':
        // The total is the printed range: firstPage 0 and lastPage 4 give 5.
        out += job.lastPage == kUnknownLastPage ? std::string("unknown number")
                                                : std::to_string(job.lastPage - job.firstPage + 1);
        break;
      case '&':
      case '/':
      case 'C':
      case 'L':
      case 'R':
      case 'B':
      case 'I':
      case 'U':
        // Layout codes and "&&" stay as two characters, so "&&" reaches LayoutTitle intact and
        // becomes one '&' there.
        out += '&';
        out += code;
        break;
      default:
        break;  // an unknown code is dropped
    }
  }
  // A size of 0 sets no limit; otherwise the result is cut to size - 1 bytes.
  if (size > 0 && out.size() > size - 1) out.resize(size - 1);
  return out;
}

void LayoutTitle(PrintSurface& surface, const PrintRect& rect, std::string_view text) {
  // Text splits into lines at "&/" and each line into segments, a new segment starting wherever a
  // code changes alignment or style; alignment and style carry over to the next line.
  std::vector<std::vector<Segment>> lines(1);
  Segment current;
  auto flush = [&] {
    // Empty segments are dropped, so consecutive codes add nothing.
    if (!current.text.empty()) lines.back().push_back(current);
    current.text.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&' || i + 1 >= text.size()) {
      current.text += text[i];
      continue;
    }
    const char code = static_cast<char>(std::toupper(static_cast<unsigned char>(text[++i])));
    switch (code) {
      case '&':
        current.text += '&';
        break;
      case '/':
        flush();
        lines.emplace_back();
        break;
      case 'C':
      case 'L':
      case 'R':
        flush();
        current.align = code;
        break;
      case 'B':
        flush();
        current.bold = !current.bold;
        break;
      case 'I':
        flush();
        current.italic = !current.italic;
        break;
      case 'U':
        flush();
        current.underline = !current.underline;
        break;
      default:
        break;
    }
  }
  flush();
  const int32_t height = surface.LineHeight();
  int32_t y = rect.top;
  for (const std::vector<Segment>& line : lines) {
    for (const Segment& s : line) {
      surface.SetStyle(s.bold, s.italic, s.underline);
      const int32_t width = surface.TextWidth(s.text);
      // 'L' starts at the rect's left, 'R' ends at its right, 'C' is centered; each segment of a
      // line is placed by its own alignment alone.
      const int32_t x = s.align == 'L'   ? rect.left
                        : s.align == 'R' ? rect.right - width
                                         : rect.left + (rect.Width() - width) / 2;
      surface.DrawText(x, y, s.text, rect);
    }
    // Each line advances one line height, an empty one too.
    y += height;
  }
  // The surface is left in plain style for the body text.
  surface.SetStyle(false, false, false);
}

PrintRect ColumnRect(const PrintSurface& surface, const PageSetup& setup, int32_t column) {
  // Setup units are 1/7200 inch, multiplied in 64 bits: at 300 dpi, 720 units give 30 pixels.
  auto px = [](uint32_t units, int32_t dpi) {
    return static_cast<int32_t>(static_cast<int64_t>(units) * dpi / 7200);
  };
  PrintRect page{px(setup.left, surface.DpiX()), px(setup.top, surface.DpiY()),
                 surface.PageWidth() - px(setup.right, surface.DpiX()),
                 surface.PageHeight() - px(setup.bottom, surface.DpiY())};
  const int32_t columns = static_cast<int32_t>(std::clamp<uint32_t>(setup.columns, 1, 5));
  PrintRect r = page;
  if (columns > 1) {
    const int32_t gutter = surface.DpiX() / 8;
    // Example: 2400 pixels between the margins at 300 dpi in two columns gives a gutter of 37;
    // column 0 spans 0..1163 and column 1 spans 1237..2400 from the left margin.
    r.left = page.left + page.Width() * column / columns;
    r.right = page.left + page.Width() * (column + 1) / columns;
    if (column > 0) r.left += gutter;
    if (column < columns - 1) r.right -= gutter;
  }
  // Margins that leave no room still give a rect one inch wide or high.
  if (r.Width() <= 0) r.right = r.left + surface.DpiX();
  if (r.Height() <= 0) r.bottom = r.top + surface.DpiY();
  return r;
}

namespace {

bool Ask(PrintJob& job, PrintEvent event, const PrintRect& rect, std::string* text, bool fallback) {
  // No callback, or a callback answering nullopt, gives the fallback.
  if (job.callback)
    if (std::optional<bool> answer = job.callback(job, event, rect, text)) return *answer;
  return fallback;
}

// The header, footer or cover text: the callback's, or the page setup's title expanded.
std::string TitleText(PrintJob& job, PrintEvent event, const std::string& title) {
  std::string text;
  // The callback supplies its own title by filling `text` and answering true; it gets an empty
  // rect.
  if (job.callback && job.callback(job, event, {}, &text).value_or(false)) return text;
  return ExpandTitleString(job, title);
}

// The page loop: false when cancelled.
bool PageLoop(PrintJob& job, PrintSurface* surface, const PrintSurface& metrics) {
  const PageSetup& setup = job.setup;
  // Page 7 with three columns is column 1 of its sheet.
  const int32_t columns = static_cast<int32_t>(std::clamp<uint32_t>(setup.columns, 1, 5));
  Ask(job, PrintEvent::Begin, {}, nullptr, true);
  bool sheetOpen = false;
  bool ok = true;
  const int32_t lineHeight = metrics.LineHeight();
  // job.page advances in place, so after the loop it holds the first page not printed, which
  // RunPrintJob reads as the count after a dry run.
  for (; job.page <= job.lastPage; ++job.page) {
    const int32_t column = job.page % columns;
    const PrintRect rect = ColumnRect(metrics, setup, column);
    // The callback ends the run by answering false; the fallback is always true inside the loop.
    if (!Ask(job, PrintEvent::PageBegins, rect, nullptr, job.page <= job.lastPage)) break;
    // The sheet starts once its first page is known to have content: a count that came out
    // one too high (the file's lines fill the last page exactly) adds no blank sheet.
    if (column == 0 && surface && !sheetOpen) {
      surface->BeginSheet();
      sheetOpen = true;
      ++job.sheets;
    }
    if (job.progress)
      job.progress(Format("%s: %s\n\nPage %d", job.counting ? "Paginating" : "Printing", job.name,
                          job.page + 1));
    // Cancelling on the surface ends this copy and fails the job; the open sheet is still closed
    // below.
    if (surface && surface->Cancelled()) {
      ok = false;
      break;
    }
    // Without a surface, in the counting pass, nothing is drawn and Body is not asked; pages still
    // pass through PageBegins and PageEnds.
    if (surface) {
      const PrintRect first = ColumnRect(metrics, setup, 0);
      const PrintRect last = ColumnRect(metrics, setup, columns - 1);
      const PrintRect whole{first.left, first.top, last.right, last.bottom};
      // Borders are drawn once per sheet: a frame 2 pixels outside all columns and a line midway
      // between neighboring columns.
      if (column == 0 && (setup.flags & kPageBorders)) {
        surface->DrawFrame({whole.left - 2, whole.top - 2, whole.right + 2, whole.bottom + 2});
        for (int32_t c = 1; c < columns; ++c) {
          const int32_t x =
              (ColumnRect(metrics, setup, c - 1).right + ColumnRect(metrics, setup, c).left) / 2;
          surface->DrawLine(x, whole.top, x, whole.bottom);
        }
      }
      const int32_t topMargin = whole.top;
      // The header sits a line above the middle of the top margin, never above the page edge; the
      // footer is centered in the bottom margin.
      const int32_t headerY = std::max(topMargin / 2 - lineHeight, 0);
      const int32_t footerY = (whole.bottom + metrics.PageHeight()) / 2 - lineHeight / 2;
      auto title = [&](PrintEvent event, const std::string& setupTitle, bool perColumn, int32_t y) {
        // A title not per column is drawn once per sheet across all columns, a per-column title on
        // every column; each gets a box four lines tall.
        if (!perColumn && column != 0) return;
        const std::string text = TitleText(job, event, setupTitle);
        if (text.empty()) return;
        const PrintRect across = perColumn ? rect : whole;
        LayoutTitle(*surface, {across.left, y, across.right, y + lineHeight * 4}, text);
      };
      title(PrintEvent::Header, setup.header, (setup.flags & kPageHeaderPerColumn) != 0, headerY);
      title(PrintEvent::Footer, setup.footer, (setup.flags & kPageFooterPerColumn) != 0, footerY);
      Ask(job, PrintEvent::Body, rect, nullptr, true);
    }
    Ask(job, PrintEvent::PageEnds, rect, nullptr, true);
    // With three columns the sheet closes after pages 2, 5, 8 and so on.
    if (surface && sheetOpen && (job.page + 1) % columns == 0) {
      surface->EndSheet();
      sheetOpen = false;
    }
  }
  // A last sheet with fewer pages than columns is closed here.
  if (surface && sheetOpen) {
    surface->EndSheet();
    sheetOpen = false;
  }
  // Two-sided printing pads an odd sheet count with a blank sheet, leaving each copy an even
  // number of sheets.
  if (surface && ok && job.twoSided && job.sheets % 2 == 1) {
    surface->BeginSheet();
    surface->EndSheet();
    ++job.sheets;
  }
  Ask(job, PrintEvent::End, {}, nullptr, true);
  return ok;
}

}  // namespace

bool RunPrintJob(PrintJob& job, PrintSurface& surface) {
  // The count: asked of the callback, else found by running the page loop without output.
  job.surface = &surface;
  job.count = 0;
  int32_t count = 0;
  if (job.callback) {
    job.counting = true;
    job.callback(job, PrintEvent::Count, {}, nullptr);
    count = job.count;
    // With no count from the callback, PageLoop runs without output from page 0 and no last page
    // until PageBegins says false; the page it stopped at is the count, and the requested range is
    // put back.
    if (count <= 0) {
      const int32_t first = job.firstPage, last = job.lastPage;
      job.page = 0;
      job.lastPage = kUnknownLastPage;
      PageLoop(job, nullptr, surface);
      count = job.page;
      job.firstPage = first;
      job.lastPage = last;
    }
    job.counting = false;
  }
  job.count = count;
  // Example: count 3 with pages 5..10 asked gives firstPage 2 and lastPage 2; with no count the
  // range stays as given.
  if (count > 0) {
    job.lastPage = std::min(job.lastPage, count - 1);
    job.firstPage = std::clamp(job.firstPage, 0, count - 1);
    job.lastPage = std::max(job.lastPage, job.firstPage);
  }
  job.sheets = 0;
  // The cover is its own sheet, printed once before all copies, with a blank back when two-sided.
  if (job.setup.flags & kPageCover) {
    const std::string cover = TitleText(job, PrintEvent::Cover, job.setup.cover);
    surface.BeginSheet();
    ++job.sheets;
    if (!cover.empty()) {
      const int32_t half = surface.DpiX() / 2;
      // One line per "&/" code (a date's slashes are text).
      int32_t lines = 1;
      // Only "&/" adds a line; the character after any '&' is skipped, so "&&/" is an '&' followed
      // by a plain '/'.
      for (std::size_t i = 0; i + 1 < cover.size(); ++i)
        if (cover[i] == '&') lines += cover[++i] == '/' ? 1 : 0;
      // The block of lines is centered vertically between half-inch side margins.
      const int32_t height = lines * surface.LineHeight();
      const int32_t top = (surface.PageHeight() - height) / 2;
      LayoutTitle(surface, {half, top, surface.PageWidth() - half, top + height}, cover);
    }
    surface.EndSheet();
    if (job.twoSided) {
      surface.BeginSheet();
      surface.EndSheet();
      ++job.sheets;
    }
  }
  // Each copy counts its sheets from zero; the cover sheets are added back, so job.sheets reports
  // the last copy plus the cover.
  const int32_t coverSheets = job.sheets;
  bool ok = true;
  // Copies below 1 print once; a cancelled copy stops the rest.
  for (int32_t copy = 0; ok && copy < std::max(job.copies, 1); ++copy) {
    job.page = job.firstPage;
    job.sheets = 0;
    ok = PageLoop(job, &surface, surface);
  }
  job.sheets += coverSheets;
  return ok;
}

PageCallback FilePageCallback(FileBuffer& buffer, int32_t tabWidth) {
  auto next = std::make_shared<int32_t>(0);  // the next line to print
  // The buffer is held by pointer and must outlive the job.
  FileBuffer* b = &buffer;
  // A tab width below 1 is taken as 1.
  const std::size_t tab = static_cast<std::size_t>(std::max(tabWidth, 1));
  return [next, b, tab](PrintJob& job, PrintEvent event, const PrintRect& rect,
                        std::string*) -> std::optional<bool> {
    PrintSurface* surface = job.surface;
    const int32_t lineHeight = surface ? std::max(surface->LineHeight(), 1) : 1;
    switch (event) {
      case PrintEvent::Begin:
        *next = 0;
        return true;
      case PrintEvent::Count: {
        // Lines per page come from column 0's height: 100 lines at 45 per page give 100/45 + 1 = 3
        // pages, and 90 lines also give 3, one more than needed.
        if (!surface) return std::nullopt;
        const int32_t perPage =
            std::max(ColumnRect(*surface, job.setup, 0).Height() / lineHeight, 1);
        job.count = LineCount(*b) / perPage + 1;
        return true;
      }
      case PrintEvent::PageBegins:
        // A page begins only while lines remain, which ends PageLoop after the last line.
        return *next < LineCount(*b);
      case PrintEvent::Body: {
        if (!surface) return true;
        std::string text;
        // Lines are drawn while a whole line height fits above rect.bottom; *next carries on into
        // the next page.
        for (int32_t y = rect.top; *next < LineCount(*b) && y + lineHeight <= rect.bottom;
             y += lineHeight, ++*next) {
          // A line that cannot be read ends this page's body with false.
          if (!GetLineBytes(*b, *next, text)) return false;
          std::string shown;
          for (char c : text) {
            if (c == '\t') {
              // Tabs expand to the next multiple of the tab width: with 4, "ab\tc" becomes "ab
              // c".
              shown.append(tab - shown.size() % tab, ' ');
            } else {
              shown += c;
            }
          }
          surface->DrawText(rect.left, y, shown, rect);
        }
        return true;
      }
      default:
        // Other events, headers, footers and the cover included, take Ask's fallback or the
        // setup's titles.
        return std::nullopt;
    }
  };
}

}  // namespace codalith
