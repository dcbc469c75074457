/*
 * Turns the text at a window's cursor, or a given name, into a LookupRequest. BuildLookupRequest
 * reads the first line of the selection and tries it as an #include line first; otherwise it takes
 * a one-line selection or the word around the cursor and trims it. It then sets the letter case
 * rule through RequestForName, the kind masks from the text after the word (ChooseMasks) and the
 * qualifier from a member access before it (QualifierBefore). Word bytes are those that ClassOf
 * puts in the Word class.
 */
#include "project/lookup_request.h"

#include <cctype>

#include "buffers/file_buffer.h"
#include "buffers/line_store.h"
#include "buffers/text_units.h"
#include "editor/caret_placement.h"
#include "parse/symbol_list.h"
#include "view/document_window.h"

namespace codalith {
namespace {

// An index at or past the end is not a word byte, which stops the scans at the line's edges.
bool IsWordByte(std::string_view text, size_t i) {
  return i < text.size() && ClassOf(static_cast<unsigned char>(text[i])) == CharClass::Word;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

size_t SkipBlanks(std::string_view text, size_t i) {
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  return i;
}

// The file named by an #include line ("name" or <name>), without its folders; empty when the
// line is not one.
std::string IncludedFileName(std::string_view line) {
  // Blanks are allowed around '#': "  # include <sys/stat.h>" gives "stat.h"; a name with no
  // closing quote or '>' gives empty.
  size_t i = SkipBlanks(line, 0);
  if (i >= line.size() || line[i] != '#') return {};
  i = SkipBlanks(line, i + 1);
  constexpr std::string_view kInclude = "include";
  if (line.substr(i, kInclude.size()) != kInclude) return {};
  i = SkipBlanks(line, i + kInclude.size());
  if (i >= line.size() || (line[i] != '"' && line[i] != '<')) return {};
  const char close = line[i] == '"' ? '"' : '>';
  const size_t end = line.find(close, i + 1);
  if (end == std::string_view::npos) return {};
  std::string_view path = Trim(line.substr(i + 1, end - i - 1));
  if (size_t slash = path.rfind('/'); slash != std::string_view::npos)
    path.remove_prefix(slash + 1);
  return std::string(path);
}

// The masks that the text after the word (from `after`) asks for.
void ChooseMasks(std::string_view text, size_t after, LookupRequest* r) {
  const size_t i = SkipBlanks(text, after);
  std::string_view rest = text.substr(std::min(i, text.size()));
  // "::" asks for classes, "(" for callables, "." or "->" for callables ranked by container kinds;
  // any other text leaves RequestForName's all-kinds masks.
  if (rest.starts_with("::")) {
    r->searchMask = kClassMask;
    r->preferredMask = kClassMask;
  } else if (rest.starts_with("(")) {
    r->searchMask = kCallMask;
    r->preferredMask = kCallPreferred;
  } else if (rest.starts_with(".") || rest.starts_with("->")) {
    r->searchMask = kCallMask;
    r->preferredMask = kMemberAccessPreferred;
  }
}

// The word before a member access that ends just before `first`, if any.
std::shared_ptr<LookupRequest> QualifierBefore(std::string_view text, size_t first) {
  // For "obj . field" with `first` at 'f', blanks are skipped back to '.', then back over the
  // blank to "obj", which becomes the qualifier.
  size_t i = first;
  while (i > 0 && (text[i - 1] == ' ' || text[i - 1] == '\t')) --i;
  size_t op = 0;
  if (i >= 2 && (text.substr(i - 2, 2) == "->" || text.substr(i - 2, 2) == "::")) {
    op = 2;
  } else if (i >= 1 && text[i - 1] == '.') {
    op = 1;
  } else {
    return nullptr;
  }
  size_t end = i - op;
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  size_t start = end;
  while (start > 0 && IsWordByte(text, start - 1)) --start;
  // An operator with no word before it, as in "::name", gives no qualifier.
  if (start == end) return nullptr;
  return std::make_shared<LookupRequest>(RequestForName(text.substr(start, end - start)));
}

}  // namespace

bool IsCaseSensitiveName(std::string_view name) {
  if (name.empty()) return false;
  auto lower = [](char c) { return std::islower(static_cast<unsigned char>(c)) != 0; };
  auto upper = [](char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; };
  auto alnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  const bool firstLower = lower(name[0]);
  bool anyLower = false;
  bool anyUpper = false;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    anyLower = anyLower || lower(c);
    anyUpper = anyUpper || upper(c);
    // A later letter or digit whose lower-case state differs from the first character's makes the
    // name case-sensitive: "Foo", "fooBar" and "x2" are; "foo" is not.
    if (i > 0 && alnum(c) && lower(c) != firstLower) return true;
  }
  // Upper-case letters only: the letters there are are all capitals (MAX_PATH, X2).
  return anyUpper && !anyLower;
}

LookupRequest RequestForName(std::string_view name) {
  LookupRequest r;
  std::string_view t = Trim(name);
  // Trimmed first, then cut to kMaxSymbolName bytes.
  r.name = std::string(t.substr(0, kMaxSymbolName));
  r.caseSensitive = IsCaseSensitiveName(r.name);
  return r;
}

bool BuildLookupRequest(DocumentWindow& window, bool select, LookupRequest* out) {
  FileBuffer& buffer = window.Buffer();
  const EditRange& range = window.selection.range;
  std::string text;
  if (!GetLineBytes(buffer, range.lnFirst, text)) return false;
  LookupRequest r;
  r.startBuffer = &buffer;
  r.startLine = range.lnFirst;
  // The cursor index is clamped to the line's length.
  r.startIndex = std::min<uint32_t>(range.ichFirst, static_cast<uint32_t>(text.size()));

  // Anywhere on an #include line the included file is looked up, not the word under the cursor.
  if (std::string include = IncludedFileName(text); !include.empty()) {
    r.name = include.substr(0, kMaxSymbolName);
    r.includeFile = true;
    r.caseSensitive = false;
    r.searchMask = TypeBit(SymbolType::File);
    r.preferredMask = TypeBit(SymbolType::File);
    *out = std::move(r);
    return true;
  }

  size_t first;
  size_t lim;
  // A non-empty selection within one line, not a column selection, is taken as it is; otherwise
  // the word is grown both ways from the cursor, so a cursor just after "foo" still finds "foo".
  if (range.fExtended && range.lnFirst == range.lnLast && !window.selection.column() &&
      std::min<size_t>(range.ichLim, text.size()) > r.startIndex) {
    first = r.startIndex;
    lim = std::min<size_t>(range.ichLim, text.size());
  } else {
    first = r.startIndex;
    lim = first;
    while (IsWordByte(text, lim)) ++lim;
    while (first > 0 && IsWordByte(text, first - 1)) --first;
  }
  std::string_view word = std::string_view(text).substr(first, lim - first);
  const std::string_view trimmed = Trim(word);
  if (trimmed.empty()) return false;
  // `first` and `lim` are moved onto the trimmed word, so the masks, the qualifier and the
  // selection use its true bounds.
  first += static_cast<size_t>(trimmed.data() - word.data());
  lim = first + trimmed.size();
  LookupRequest named = RequestForName(trimmed);
  named.startBuffer = r.startBuffer;
  named.startLine = r.startLine;
  named.startIndex = r.startIndex;
  ChooseMasks(text, lim, &named);
  named.qualifier = QualifierBefore(text, first);
  // The caret is placed at the word's start, then extended to its end.
  if (select) {
    MoveCaret(window, range.lnFirst, static_cast<uint32_t>(first), CaretMove::Place);
    MoveCaret(window, range.lnFirst, static_cast<uint32_t>(lim), CaretMove::Extend);
  }
  *out = std::move(named);
  return true;
}

}  // namespace codalith
