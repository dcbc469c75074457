/*
 * Builds what each window row shows and works out which rows must be painted again. LayoutLine
 * lays out and colours one line and keeps the result in a single program-wide cache, so the
 * reference it returns lasts only until the next call; the comment or tag state at a line's start
 * comes from the row cache entry above or a bounded search back. Each window's rowCache records
 * per row the line shown and whether it starts and ends inside a comment. RowsShifted and
 * RowsTouched renumber or flag entries after edits, UpdateWindowRows turns those flags into
 * scrolls and dirty row ranges, PrepareRow fills one row for painting and FinishPaint records what
 * a full paint showed.
 */
#include "view/window_rows.h"

#include <algorithm>
#include <string>

#include "buffers/file_buffer.h"
#include "buffers/line_store.h"
#include "parse/syntax_styles.h"
#include "view/display_options.h"
#include "view/syntax_lexer.h"
#include "view/window_list.h"

namespace codalith {
namespace {

// The window's font as the layout sees it.
class WindowWidths final : public CharWidthSource {
 public:
  // Holds references only: the window and its metrics must outlive the object.
  explicit WindowWidths(const DocumentWindow& w) : w_(w), m_(w.Metrics()) {}
  int32_t Width(char32_t c) const override { return m_.CharWidth(w_, c); }

 private:
  const DocumentWindow& w_;
  const WindowMetrics& m_;
};

// The font metrics of the last layout, kept while the metrics, the fixed-pitch choice and the
// spacing characters stay the same.
struct FontCache {
  const WindowMetrics* metrics = nullptr;
  uint32_t generation = 0;
  bool fixedPitch = false;
  char space = 0, delim = 0;
  LayoutFont font;
};

// Returns a reference into one static cache for the whole program, rebuilt whenever a call brings
// other metrics, font generation, pitch or spacing characters.
const LayoutFont& FontFor(const DocumentWindow& w, bool fixedPitch) {
  static FontCache cache;
  const WindowMetrics& m = w.Metrics();
  const DisplayOptions& d = CurrentDisplayOptions();
  if (cache.metrics != &m || cache.generation != m.FontGeneration() ||
      cache.fixedPitch != fixedPitch || cache.space != d.spaceWidthChar ||
      cache.delim != d.delimWidthChar) {
    cache.metrics = &m;
    cache.generation = m.FontGeneration();
    cache.fixedPitch = fixedPitch;
    cache.space = d.spaceWidthChar;
    cache.delim = d.delimWidthChar;
    cache.font = MakeLayoutFont(WindowWidths(w), fixedPitch, d.spaceWidthChar, d.delimWidthChar);
  }
  return cache.font;
}

// The one laid-out line kept program-wide.
struct LayoutCache {
  // DropCachedLayout clears this after edits; the fields from buffer to styleKey form the key
  // LayoutLine compares.
  bool valid = false;
  const FileBuffer* buffer = nullptr;
  int32_t line = -1;
  bool colour = false;
  // Also read by callers right after LayoutLine as the start state of the line just laid out.
  int startState = 0;
  const WindowMetrics* metrics = nullptr;
  uint32_t generation = 0;
  DocumentOptions options;
  uint32_t styleKey = 0;
  LineLayout layout;
};

LayoutCache& Cache() {
  static LayoutCache cache;
  return cache;
}

Language LanguageOf(const DocumentWindow& w, const DocumentOptions& o) {
  // A display query that gives a language wins over the language number in the options; a number
  // LanguageFromInt does not know means Language::None.
  if (w.list && w.list->displayQuery().language) return w.list->displayQuery().language(*w.buffer);
  return LanguageFromInt(o.language).value_or(Language::None);
}

bool Colouring(const DocumentWindow& w, const DocumentOptions& o) {
  return SyntaxColoring() && LanguageIsColoured(LanguageOf(w, o));
}

// The start state from a bounded search back (C family): the nearest line above that opens a
// comment outside strings, then the lexer forward from it.
int SearchStartState(const DocumentWindow& w, Language language, int32_t line) {
  // Keywords cannot change the comment state, so the search lexes without them.
  const KeywordLookup none = [](std::string_view) { return std::optional<ColourStyle>(); };
  std::vector<StyledToken> tokens;
  std::string text;
  const int32_t stop = std::max(0, line - kCommentSearchLines);
  int32_t from = -1;
  for (int32_t l = line - 1; l >= stop && from < 0; --l) {
    GetLineBytes(*w.buffer, l, text);
    if (text.find("/*") == std::string::npos) continue;  // quick refusal
    LexLine(language, text, 0, none, tokens);
    uint32_t start = 0;
    for (const StyledToken& t : tokens) {
      if (t.style == ColourStyle::Comment && t.end - start == 2 &&
          text.compare(start, 2, "/*") == 0) {
        from = l;
        break;
      }
      start = t.end;
    }
  }
  // No opener within reach: the line is taken to start outside a comment.
  if (from < 0) return 0;
  int state = 0;
  // Lexes forward from state 0 at the opener's line through the line above `line`, giving the
  // state at its start.
  for (int32_t l = from; l < line; ++l) {
    GetLineBytes(*w.buffer, l, text);
    state = LexLine(language, text, state, none, tokens);
  }
  return state;
}

// HTML: inside a tag when the nearest '<' or '>' before the line is a '<'; outside when none
// lies within the lines a search may look at.
int SearchTagState(const DocumentWindow& w, int32_t line) {
  std::string text;
  const int32_t stop = std::max(0, line - kCommentSearchLines);
  for (int32_t l = line - 1; l >= stop; --l) {
    GetLineBytes(*w.buffer, l, text);
    // Example: a nearest line reading <a href="x"> ends with '>', giving 0, while <a href= alone
    // gives 1; lines with neither are passed over.
    const std::size_t at = text.find_last_of("<>");
    if (at != std::string::npos) return text[at] == '<' ? 1 : 0;
  }
  return 0;
}

int32_t RowOfLine(const DocumentWindow& w, int32_t line) {
  // -1 for a line above the top line or below the last cached row.
  const int32_t row = line - w.topLine;
  return row >= 0 && row < static_cast<int32_t>(w.rowCache.size()) ? row : -1;
}

void Colour(const DocumentWindow& w, Language language, std::string_view text, int state,
            LineLayout& out) {
  // Reused across calls to keep its storage, so calls must not overlap.
  static std::vector<StyledToken> tokens;
  out.endState = LexLine(language, text, state, CurrentKeywords(language), tokens);
  out.coloured = true;
  const DisplayQuery* query = w.list ? &w.list->displayQuery() : nullptr;
  ColourStyle current = ColourStyle::DefaultText;
  std::size_t cell = 0;
  uint32_t start = 0;
  for (const StyledToken& t : tokens) {
    ColourStyle style = t.style;
    // A plain word that the symbol list knows takes the symbol's style.
    if (t.word && query && query->symbolStyle) {
      if (auto s = query->symbolStyle(*w.buffer, text.substr(start, t.end - start))) style = *s;
    }
    // A lone blank or tab keeps the style of the run before it, so one space between two comment
    // words does not split the run; longer blank runs take their own style.
    const bool singleBlank = t.end - start == 1 && (text[start] == ' ' || text[start] == '\t');
    if (style != current && !singleBlank) current = style;
    // Cells are taken in byte-index order; each cell starting before the token's end gets the
    // current style, and a new run, holding its first cell, count and style, opens where the style
    // changes.
    for (; cell < out.cells.size() && out.cells[cell].index < t.end; ++cell) {
      out.cells[cell].style = current;
      if (out.runs.empty() || out.runs.back().style != current)
        out.runs.push_back({static_cast<uint32_t>(cell), 0, current});
      ++out.runs.back().count;
    }
    start = t.end;
  }
  // A line with more than kMaxColourRuns runs is shown uncoloured, as one Default Text run over
  // every cell.
  if (out.runs.size() > kMaxColourRuns) {
    out.runs.assign(1, {0, static_cast<uint32_t>(out.cells.size()), ColourStyle::DefaultText});
    for (LayoutCell& c : out.cells) c.style = ColourStyle::DefaultText;
  }
}

// The part of the selection on `line`, in client x; empty when none.
void SelectionSpan(const DocumentWindow& w, int32_t line, const LineLayout& layout, int32_t textX,
                   int32_t rightEdge, int32_t& left, int32_t& right) {
  left = right = 0;
  const Selection& s = w.selection;
  const EditRange& r = s.range;
  if (line < r.lnFirst || line > r.lnLast) return;
  const int32_t n = w.Metrics().SystemNWidth(w);
  // An index past the line's end adds one SystemNWidth width for the newline, so a selection
  // running over the line break shows one cell beyond the text.
  auto xOf = [&](uint32_t i) { return textX + layout.XOfIndex(i) + (i > layout.length ? n : 0); };
  if (s.column()) {
    // A rectangle: its sides stop on character boundaries within the text and stand where
    // the pointer put them beyond it.
    auto side = [&](int32_t x) {
      const uint32_t i = layout.IndexAtX(x - textX);
      return i < layout.length ? xOf(i) : std::max(x, textX + layout.width);
    };
    left = side(s.xLeft);
    right = side(s.xRight);
  } else {
    // A stream caret highlights nothing.
    if (!r.fExtended) return;
    if (line == r.lnFirst && line == r.lnLast) {
      left = xOf(r.ichFirst);
      right = xOf(r.ichLim);
    } else if (line == r.lnFirst) {
      left = xOf(r.ichFirst);
      // length + 1 reaches past the newline cell.
      right = xOf(layout.length + 1);
    } else if (line == r.lnLast) {
      left = xOf(0);
      right = xOf(r.ichLim);
    } else {
      // A line wholly inside the selection is filled from the text's left edge to the row's right
      // edge, which already counts the newline cell.
      left = w.textLeft;
      right = std::max(rightEdge, w.textLeft);
    }
  }
  // Nothing is highlighted left of the text area when the view is scrolled sideways, and right
  // never falls below left, so an empty span stays empty.
  left = std::max(left, w.textLeft);
  right = std::max(right, left);
}

void MarkRow(DocumentWindow& w, int32_t row, std::vector<char>& marked) {
  marked[static_cast<std::size_t>(row)] = 1;
  RowEntry& e = w.rowCache[static_cast<std::size_t>(row)];
  e.flags |= kRowRedraw;
}

// Lines whose highlight or caret differs between two selections.
std::vector<std::pair<int32_t, int32_t>> ChangedSelectionLines(const Selection& a,
                                                               const Selection& b) {
  const EditRange &x = a.range, &y = b.range;
  if (a.flags == b.flags && a.xLeft == b.xLeft && a.xRight == b.xRight && x == y) return {};
  if (!a.column() && !b.column() && a.flags == b.flags && x.fExtended && y.fExtended) {
    if (x.lnFirst == y.lnFirst && x.ichFirst == y.ichFirst)
      return {{std::min(x.lnLast, y.lnLast), std::max(x.lnLast, y.lnLast)}};
    if (x.lnLast == y.lnLast && x.ichLim == y.ichLim)
      return {{std::min(x.lnFirst, y.lnFirst), std::max(x.lnFirst, y.lnFirst)}};
  }
  // Otherwise every line of both is repainted, the old to clear its highlight and the new to draw
  // it.
  return {{x.lnFirst, x.lnLast}, {y.lnFirst, y.lnLast}};
}

// Moves the row cache entries from `from` down by `by` rows; uncovered rows become -1.
void ShiftRows(DocumentWindow& w, int32_t from, int32_t by) {
  std::vector<RowEntry>& c = w.rowCache;
  const int32_t rows = static_cast<int32_t>(c.size());
  // Copies bottom up when moving down and top down when moving up, so no entry is overwritten
  // before it is copied; example: from 2, by 1 puts row 2 into row 3 and empties row 2.
  if (by > 0) {
    for (int32_t k = rows - 1; k >= from; --k)
      c[static_cast<std::size_t>(k)] =
          k - by >= from ? c[static_cast<std::size_t>(k - by)] : RowEntry{};
  } else {
    for (int32_t k = from; k < rows; ++k)
      c[static_cast<std::size_t>(k)] =
          k - by < rows ? c[static_cast<std::size_t>(k - by)] : RowEntry{};
  }
}

}  // namespace

// Hashes, FNV-1a style over whole values, what decides how the window's lines look: style colours,
// the colouring switch, display options, each keyword table's size, the document's flags, tab
// width and language, the font generation and the text and margin positions. Equal fingerprints do
// not prove equal settings.
uint64_t DisplayFingerprint(const DocumentWindow& w) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  for (int i = 0; i < kColourStyleCount; ++i)
    mix(CurrentSyntaxStyles()[static_cast<std::size_t>(i)].colour);
  mix(SyntaxColoring());
  const DisplayOptions& d = CurrentDisplayOptions();
  mix(d.word);
  mix(d.background);
  mix(static_cast<unsigned char>(d.spaceWidthChar));
  mix(static_cast<unsigned char>(d.delimWidthChar));
  for (int l = 0; l < kLanguageCount; ++l)
    mix(CurrentKeywordTable(static_cast<Language>(l)).Size());
  const DocumentOptions o = w.Options();
  mix(o.flags);
  mix(static_cast<uint32_t>(o.tabWidth));
  mix(static_cast<uint32_t>(LanguageOf(w, o)));
  mix(w.Metrics().FontGeneration());
  mix(static_cast<uint32_t>(w.textLeft));
  mix(static_cast<uint32_t>(w.marginWidth));
  return h;
}

void DropCachedLayout() {
  Cache().valid = false;
}

void FitRowCache(DocumentWindow& w) {
  // Existing entries keep their content when the row count changes.
  const std::size_t rows = static_cast<std::size_t>(w.Rows());
  if (w.rowCache.size() != rows) w.rowCache.resize(rows);
}

int LineStartState(const DocumentWindow& w, int32_t line) {
  if (line <= 0) return 0;
  const DocumentOptions o = w.Options();
  const Language language = LanguageOf(w, o);
  const bool html = language == Language::Html;
  if (!html && !LanguageHasBlockComments(language)) return 0;
  const int32_t above = RowOfLine(w, line - 1);
  // The row above is used only while it shows line - 1 and awaits no redraw; otherwise its flags
  // may be stale and the search decides.
  if (above >= 0) {
    const RowEntry& e = w.rowCache[static_cast<std::size_t>(above)];
    if (e.line == line - 1 && !(e.flags & kRowRedraw)) return (e.flags & kRowEndsInComment) ? 1 : 0;
  }
  return html ? SearchTagState(w, line) : SearchStartState(w, language, line);
}

const LineLayout& LayoutLine(const DocumentWindow& w, int32_t line, bool colour) {
  LayoutCache& c = Cache();
  const DocumentOptions o = w.Options();
  colour = colour && Colouring(w, o);
  // Worked out before the cache test because the start state is part of the key: the same text
  // after an opened comment is laid out again.
  const int state = colour ? LineStartState(w, line) : 0;
  const WindowMetrics& m = w.Metrics();
  const DisplayOptions& d = CurrentDisplayOptions();
  // The space and delimiter width characters packed into one key, space in the high byte.
  const uint32_t styleKey = static_cast<uint32_t>(static_cast<unsigned char>(d.spaceWidthChar))
                                << 8 |
                            static_cast<unsigned char>(d.delimWidthChar);
  if (c.valid && c.buffer == w.buffer && c.line == line && c.colour == colour &&
      c.startState == state && c.metrics == &m && c.generation == m.FontGeneration() &&
      c.options == o && c.styleKey == styleKey)
    return c.layout;
  static std::string text;
  text.clear();
  // A line outside the buffer lays out as empty text.
  if (line >= 0 && line < LineCount(*w.buffer)) GetLineBytes(*w.buffer, line, text);
  LayoutOptions lo;
  lo.tabWidth = o.tabWidth;
  lo.fixedPitch = (o.flags & kDocFixedPitch) != 0;
  lo.visibleTabs = (o.flags & kDocVisibleTabs) != 0;
  LayOutText(text, lo, FontFor(w, lo.fixedPitch), WindowWidths(w), c.layout);
  if (colour) {
    // Only the drawn part, up to layout.length, is coloured.
    Colour(w, LanguageOf(w, o), std::string_view(text).substr(0, c.layout.length), state, c.layout);
    // A line cut at the drawing limit still hands on the state its whole text leaves.
    if (c.layout.length < text.size()) {
      // The whole text is lexed again without keywords only for its end state; the drawn part
      // keeps its colours.
      std::vector<StyledToken> rest;
      c.layout.endState = LexLine(
          LanguageOf(w, o), text, state,
          [](std::string_view) { return std::optional<ColourStyle>(); }, rest);
    }
  }
  c.valid = true;
  c.buffer = w.buffer;
  c.line = line;
  c.colour = colour;
  c.startState = state;
  c.metrics = &m;
  c.generation = m.FontGeneration();
  c.options = o;
  c.styleKey = styleKey;
  return c.layout;
}

MarginMarks MarksOfLine(const DocumentWindow& w, int32_t line) {
  MarginMarks marks;
  const FileBuffer& b = *w.buffer;
  if (w.list) {
    const MarginMarkQuery& q = w.list->marginMarks();
    // Without mark queries the line shows neither icon; a bookmark also needs the bookmark display
    // option.
    marks.sourceLink = q.hasSourceLink && q.hasSourceLink(b, line);
    marks.bookmark =
        CurrentDisplayOptions().Has(display::kBookMarks) && q.hasBookmark && q.hasBookmark(b, line);
  }
  if (!CurrentDisplayOptions().Has(display::kRevisionMarks)) return marks;
  // Revision marks need a backing file other than the scratch file and a line inside the buffer,
  // and the display query may turn them off for the buffer.
  if (b.backingFile < 0 || b.backingFile == ScratchFile() || line >= b.lineCount) return marks;
  if (w.list && w.list->displayQuery().revisionMarks && !w.list->displayQuery().revisionMarks(b))
    return marks;
  // A run changed since loading marks every line it holds.
  const std::size_t run = b.runs.FindRun(static_cast<uint32_t>(line));
  const LineRun& r = b.runs[run];
  if (r.changed()) {
    marks.changed = true;
    return marks;
  }
  // Only the first line of a run read from the backing file can show lines deleted above it.
  if (r.firstLine != static_cast<uint32_t>(line) || r.file() != b.backingFile) return marks;
  if (run == 0) {
    // A first run starting past file offset 0 means the file's opening bytes are gone.
    marks.deletedAbove = r.offset != 0;
  } else {
    const LineRun& p = b.runs[run - 1];
    // After a changed run or one from another file no deletion is looked for.
    if (p.file() == b.backingFile && !p.changed()) {
      // Where the previous run ends in the file: its offset plus its lines' stored lengths.
      const uint64_t end = p.offset + b.lines.Sum(p.firstLine, r.firstLine);
      // Example: a run at offset 0 whose two lines store 10 and 12 bytes ends at 22, so a next run
      // at offset 40 marks deleted text above.
      marks.deletedAbove = end != r.offset;
    }
  }
  // A deletion above counts as a change too.
  marks.changed = marks.deletedAbove;
  return marks;
}

void PrepareRow(DocumentWindow& w, int32_t row, RowPaint& out) {
  FitRowCache(w);
  out = RowPaint{};
  out.row = row;
  // y and textX are set even for a row outside the cache, which then gets no layout.
  out.y = row * w.Metrics().LineHeight(w);
  out.textX = w.textLeft - w.horizontalOffset;
  const int32_t line = w.topLine + row;
  if (row < 0 || row >= static_cast<int32_t>(w.rowCache.size())) return;
  RowEntry& e = w.rowCache[static_cast<std::size_t>(row)];
  // A row past the buffer's end is cleared and left with no line.
  if (line >= LineCount(*w.buffer)) {
    e = RowEntry{};
    return;
  }
  const LineLayout& layout = LayoutLine(w, line, true);
  // Read right after LayoutLine, while the cache holds this line's start state.
  const int start = Cache().startState;
  out.line = line;
  // Points into the shared layout cache, valid until the next LayoutLine.
  out.layout = &layout;
  out.marks = MarksOfLine(w, line);
  e.line = line;
  // Includes one SystemNWidth width for the newline cell; FinishPaint takes the widest for
  // widestRow.
  e.rightEdge = out.textX + layout.width + w.Metrics().SystemNWidth(w);
  // Replaces the flags, which also drops kRowRedraw for this row.
  e.flags = static_cast<uint16_t>((start ? kRowStartsInComment : 0) |
                                  (layout.endState ? kRowEndsInComment : 0));
  SelectionSpan(w, line, layout, out.textX, e.rightEdge, out.selLeft, out.selRight);
}

void FinishPaint(DocumentWindow& w, bool allRows) {
  // A partial paint leaves the flags set, so the next update still repaints.
  if (!allRows) return;
  w.flags &= ~(kWinUpdateRows | kWinRedrawAll);
  int32_t widest = 0;
  for (const RowEntry& e : w.rowCache)
    if (e.line >= 0) widest = std::max(widest, e.rightEdge);
  w.widestRow = widest;
  w.shownSelection = w.selection;
  w.shownOffset = w.horizontalOffset;
}

CaretPlace CaretOf(const DocumentWindow& w, bool overstrike) {
  CaretPlace c;
  const EditRange& r = w.selection.range;
  const int32_t row = r.lnFirst - w.topLine;
  // An extended or column selection or a line scrolled out of view returns c as constructed, with
  // no caret.
  if (r.fExtended || w.selection.column() || row < 0 || row >= w.Rows()) return c;
  // Laid out without colour, since the caret needs only positions.
  const LineLayout& layout = LayoutLine(w, r.lnFirst, false);
  // A column past the line's end is drawn at its end.
  const uint32_t index = std::min(r.ichFirst, layout.length);
  const int32_t n = w.Metrics().SystemNWidth(w);
  c.visible = true;
  c.height = w.Metrics().LineHeight(w);
  c.y = row * c.height;
  c.x = w.textLeft - w.horizontalOffset + layout.XOfIndex(index);
  c.betweenLines = (w.selection.flags & kSelMargin) != 0;
  if (overstrike) {
    auto it = std::find_if(layout.cells.begin(), layout.cells.end(),
                           [&](const LayoutCell& cell) { return cell.index == index; });
    // In overstrike the block covers the character at the caret, at least 2 wide; at the line's
    // end it takes one SystemNWidth width.
    c.width = it == layout.cells.end() ? n : std::max(2, it->width);
  }
  return c;
}

WindowDamage UpdateWindowRows(DocumentWindow& w) {
  WindowDamage d;
  FitRowCache(w);
  const int32_t rows = static_cast<int32_t>(w.rowCache.size());
  // A full redraw or a sideways scroll repaints everything; the flags stay set until FinishPaint
  // of all rows.
  if ((w.flags & kWinRedrawAll) || w.shownOffset != w.horizontalOffset) {
    w.flags |= kWinUpdateRows | kWinRedrawAll;
    for (RowEntry& e : w.rowCache) e = RowEntry{};
    d.all = true;
    w.shownSelection = w.selection;
    return d;
  }
  std::vector<char> marked(static_cast<std::size_t>(rows), 0);
  if (w.flags & kWinUpdateRows) {
    const int32_t lines = LineCount(*w.buffer);
    const bool colouring = Colouring(w, w.Options());
    for (int32_t r = 0; r < rows; ++r) {
      RowEntry& e = w.rowCache[static_cast<std::size_t>(r)];
      const int32_t l = w.topLine + r;
      if (l >= lines) {
        // A row past the buffer's end repaints only if it showed a line or awaited a redraw, and
        // keeps kRowRedraw until painted.
        if (e.line != -1 || (e.flags & kRowRedraw)) MarkRow(w, r, marked);
        e = RowEntry{};
        e.flags = marked[static_cast<std::size_t>(r)] ? kRowRedraw : 0;
        continue;
      }
      if (e.line != l && e.line >= 0) {
        // What this row shows belongs elsewhere: move the rows from here so that it gets there.
        const int32_t by = e.line - l;
        if (by >= rows - r || -by >= rows - r) {
          for (int32_t k = r; k < rows; ++k) w.rowCache[static_cast<std::size_t>(k)] = RowEntry{};
        } else {
          d.scrolls.push_back({r, by});
          ShiftRows(w, r, by);
          // The marks move with their rows.
          if (by > 0) {
            for (int32_t k = rows - 1; k >= r; --k)
              marked[static_cast<std::size_t>(k)] =
                  k - by >= r ? marked[static_cast<std::size_t>(k - by)] : 0;
          } else {
            for (int32_t k = r; k < rows; ++k)
              marked[static_cast<std::size_t>(k)] =
                  k - by < rows ? marked[static_cast<std::size_t>(k - by)] : 0;
          }
        }
      }
      // e now holds whatever ShiftRows moved into row r.
      if (e.line == l && !(e.flags & kRowRedraw)) {
        // Drawn and in place: again only when the comment state at its start changed.
        if (!colouring || r == 0) continue;
        const RowEntry& above = w.rowCache[static_cast<std::size_t>(r - 1)];
        const bool startsIn = e.flags & kRowStartsInComment;
        const bool aboveEnds = above.flags & kRowEndsInComment;
        if (above.line != l - 1 || startsIn == aboveEnds) continue;
      }
      // Drawn again: its comment state is worked out now, so that the rows below can compare.
      const int end = colouring ? LayoutLine(w, l, true).endState : 0;
      // Top-down order matters: each row's end state is set here before the row below compares
      // with it and LineStartState reads it.
      const int start = colouring ? Cache().startState : 0;
      e.line = l;
      e.flags =
          static_cast<uint16_t>((start ? kRowStartsInComment : 0) | (end ? kRowEndsInComment : 0));
      MarkRow(w, r, marked);
    }
    w.flags &= ~kWinUpdateRows;
  }
  // The highlight and the caret: only the lines where they differ.
  for (auto [first, last] : ChangedSelectionLines(w.shownSelection, w.selection)) {
    for (int32_t l = std::max(first, w.topLine); l <= last && l - w.topLine < rows; ++l)
      MarkRow(w, l - w.topLine, marked);
  }
  w.shownSelection = w.selection;
  // Marked rows join into half-open ranges: marks on rows 0, 1, 3 and 4 give {0, 2} and {3, 5}.
  for (int32_t r = 0; r < rows;) {
    if (!marked[static_cast<std::size_t>(r)]) {
      ++r;
      continue;
    }
    int32_t end = r;
    while (end < rows && marked[static_cast<std::size_t>(end)]) ++end;
    d.rows.push_back({r, end});
    r = end;
  }
  // Cleared once reported.
  if (w.flags & kWinRedrawMargin) {
    w.flags &= ~kWinRedrawMargin;
    d.margin = true;
  }
  return d;
}

void RowsShifted(DocumentWindow& w, int32_t index, int32_t count) {
  DropCachedLayout();
  // A pending full redraw rebuilds every row anyway.
  if (w.flags & kWinRedrawAll) return;
  // Lines inserted at the top line push every row down, so everything is redrawn.
  if (count > 0 && index == w.topLine) {
    w.flags |= kWinUpdateRows | kWinRedrawAll;
    return;
  }
  bool moved = false;
  for (auto it = w.rowCache.rbegin(); it != w.rowCache.rend(); ++it) {
    if (it->line < 0) continue;
    if (it->line < index) break;
    if (count < 0 && it->line < index - count) {
      it->line = -1;  // a removed line
    } else {
      it->line += count;
    }
    moved = true;
  }
  // Rows must be refetched when an entry moved or the shift lies at or below the top line.
  if (moved || w.topLine <= index) w.flags |= kWinUpdateRows;
}

void RowsTouched(DocumentWindow& w, int32_t first, int32_t last, bool removed) {
  DropCachedLayout();
  if (w.flags & kWinRedrawAll) return;
  const int32_t lastLine = w.buffer->lineCount - 1;
  // A change reaching from the top line or above to the buffer's last line covers every visible
  // row.
  if (first <= w.topLine && last >= lastLine) {
    w.flags |= kWinUpdateRows | kWinRedrawAll;
    return;
  }
  bool marked = false;
  for (RowEntry& e : w.rowCache) {
    if (e.line < first || e.line > last) continue;
    // Removed lines lose their line so the update refetches the row; changed ones keep it and get
    // kRowRedraw.
    if (removed)
      e.line = -1;
    else
      e.flags |= kRowRedraw;
    marked = true;
  }
  // A change through the last line also refreshes the rows past the buffer's end, which may now
  // show or lose lines.
  if (marked || (w.topLine >= first && w.topLine <= last) || last >= lastLine)
    w.flags |= kWinUpdateRows;
}

}  // namespace codalith
