/*
 * Holds the table of document types and the byte form of their options record. PutDocumentOptions
 * and GetDocumentOptions use the same fixed field order at four bytes per field, so a record
 * round-trips through 48 bytes. The table starts from kDefaults and picks a type for a file by
 * splitting each filter with FilterEntries and testing the base name. Wherever a type number is
 * out of range it falls back to type 0, which is why RemoveType refuses type 0. ChooserFilters and
 * ValidateCustomPattern serve the user interface from the same data.
 */
#include "parse/document_type.h"

#include <algorithm>

#include "parse/wildcard.h"
#include "platform/byte_order.h"

namespace codalith {
namespace {

void PutU32(uint32_t v, std::string& out) {
  AppendU32(out, v);
}
// Signed values travel as their unsigned bit pattern, so -1 writes the same four bytes as
// 0xFFFFFFFF and GetI32 casts them back to -1.
void PutI32(int32_t v, std::string& out) {
  AppendU32(out, static_cast<uint32_t>(v));
}

uint32_t GetU32(std::string_view bytes, std::size_t at) {
  return LoadU32At(bytes, at);
}
int32_t GetI32(std::string_view bytes, std::size_t at) {
  return static_cast<int32_t>(LoadU32At(bytes, at));
}

// One built-in row; only flags, language and customTagType go into the options record, while tab
// and margin widths keep the DocumentOptions defaults of 4 and 80.
struct DefaultRow {
  const char* name;
  const char* filter;
  Language language;
  int32_t customTagType;
  const char* pattern;
  uint32_t flags;
};

// Custom tag type 9 is the Custom Tag symbol kind plus one. Patterns never backtrack (a
// repetition takes all it can), so a class that runs up to a delimiter must exclude it: the
// Make File targets stop at the first ':'.
constexpr DefaultRow kDefaults[] = {
    {"Default", "", Language::None, 0, "", 0xC0A},
    {"Custom Command Output", "", Language::None, 0, "", 0xC8A},
    {"Search Results", "", Language::SearchResults, 0, "", 0xC8A},
    {"C Source File", "*.c;*.h", Language::C, 0, "", 0x40A},
    {"C++ Source File", "*.cpp;*.hpp;*.cxx;*.hxx", Language::Cpp, 0, "", 0x40A},
    {"Asm Source File", "*.asm;*.inc", Language::Assembly, 0, "", 0x40A},
    {"Java Source File", "*.java;*.jav", Language::Java, 0, "", 0x40A},
    {"Batch File", "*.bat;*.cmd", Language::None, 9, "^:\\(.*\\)$", 0x40A},
    {"INI File", "*.ini", Language::None, 9, "^\\[\\(.*\\)\\]", 0x40A},
    {"Link Def File", "*.def", Language::None, 0, "", 0x40A},
    {"Make File", "*.mak", Language::None, 9, "^\\([a-zA-Z][^ :]*\\):", 0x40A},
    {"Resource File", "*.rc", Language::ResourceFile, 0, "", 0x40A},
    {"SED File", "*.sed", Language::None, 0, "", 0x40A},
    {"Editor Macro File", "*.EM", Language::EditorMacro, 0, "", 0x40A},
    {"Plain Text", "*.txt", Language::None, 0, "", 0x00B},
    {"HTML File", "*.htm;*.html", Language::Html, 0, "", 0x00A},
    {"Output File", "*.out;keylist.txt;symlist.txt", Language::Html, 0, "", 0x48A},
};

// Only '/' separates directories here, so "dir/a.c" gives "a.c" and a path without a slash is its
// own base name.
std::string_view BaseName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The field order must match GetDocumentOptions: flags, tab width, margin width, three reserved,
// language, custom tag type, four reserved, which is 12 fields of 4 bytes.
void PutDocumentOptions(const DocumentOptions& o, std::string& out) {
  PutU32(o.flags, out);
  PutI32(o.tabWidth, out);
  PutI32(o.marginWidth, out);
  for (int32_t v : o.reserved1) PutI32(v, out);
  PutI32(o.language, out);
  PutI32(o.customTagType, out);
  for (int32_t v : o.reserved2) PutI32(v, out);
}

std::optional<DocumentOptions> GetDocumentOptions(std::string_view bytes) {
  // Bytes past the first 48 are ignored.
  if (bytes.size() < kDocumentOptionsSize) return std::nullopt;
  DocumentOptions o;
  std::size_t at = 0;
  o.flags = GetU32(bytes, at), at += 4;
  o.tabWidth = GetI32(bytes, at), at += 4;
  o.marginWidth = GetI32(bytes, at), at += 4;
  for (int32_t& v : o.reserved1) v = GetI32(bytes, at), at += 4;
  o.language = GetI32(bytes, at), at += 4;
  o.customTagType = GetI32(bytes, at), at += 4;
  for (int32_t& v : o.reserved2) v = GetI32(bytes, at), at += 4;
  return o;
}

// Runs of separators count as one, so "*.c; ;*.h" gives two entries; the 255-byte cut comes before
// the '/' trim, and an entry that is only '/' becomes empty and is dropped.
std::vector<std::string_view> FilterEntries(std::string_view filter) {
  std::vector<std::string_view> entries;
  std::size_t i = 0;
  auto isSeparator = [](char c) { return c == ' ' || c == '\t' || c == ';'; };
  while (i < filter.size()) {
    while (i < filter.size() && isSeparator(filter[i])) ++i;
    const std::size_t start = i;
    while (i < filter.size() && !isSeparator(filter[i])) ++i;
    std::string_view entry = filter.substr(start, i - start);
    if (entry.size() > kMaxFilterEntryLength) entry = entry.substr(0, kMaxFilterEntryLength);
    if (!entry.empty() && entry.back() == '/') entry.remove_suffix(1);
    if (!entry.empty()) entries.push_back(entry);
  }
  return entries;
}

DocumentTypeTable::DocumentTypeTable() {
  InitDefaults();
}

// Clears every added type first, so custom types and their fonts are lost; row 0 of kDefaults
// makes type 0 the Default type again.
void DocumentTypeTable::InitDefaults() {
  types_.clear();
  for (const DefaultRow& row : kDefaults) {
    DocumentType t;
    t.options.flags = row.flags;
    t.options.language = static_cast<int32_t>(row.language);
    t.options.customTagType = row.customTagType;
    t.name = row.name;
    t.filter = row.filter;
    t.pattern = row.pattern;
    types_.push_back(std::move(t));
  }
}

// Exact entries across all types beat any wildcard: for "keylist.txt", Plain Text's *.txt matches
// first and is only remembered, then Output File's equal entry returns at once.
int DocumentTypeTable::TypeForFile(std::string_view path) const {
  const std::string_view base = BaseName(path);
  int wildcardType = -1;
  for (std::size_t type = 0; type < types_.size(); ++type) {
    for (std::string_view entry : FilterEntries(types_[type].filter)) {
      if (EqualIgnoringAsciiCase(entry, base)) return static_cast<int>(type);
      // Only the first wildcard hit is kept, so among wildcard matches the lower type number wins.
      if (wildcardType < 0 && WildcardMatch(entry, base)) wildcardType = static_cast<int>(type);
    }
  }
  return wildcardType < 0 ? 0 : wildcardType;
}

const DocumentType& DocumentTypeTable::Type(int type) const {
  // Relies on types_ holding type 0, which InitDefaults sets up and RemoveType keeps.
  if (type < 0 || static_cast<std::size_t>(type) >= types_.size()) return types_[0];
  return types_[type];
}

Language DocumentTypeTable::LanguageOf(int type) const {
  // A stored language number that LanguageFromInt does not know reads as Language::None.
  return LanguageFromInt(Record(type).language).value_or(Language::None);
}

const DocumentOptions& DocumentTypeTable::CurrentOptions(int type) const {
  const DocumentOptions& own = Record(type);
  // Only the asking type's flag matters; for type 0 its own record comes back either way.
  return (own.flags & kDocSameAsDefault) ? types_[0].options : own;
}

int DocumentTypeTable::FindByName(std::string_view name) const {
  for (std::size_t i = 0; i < types_.size(); ++i) {
    if (EqualIgnoringAsciiCase(types_[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

// Truncation happens before the lookup, so two names agreeing in their first 39 bytes name the
// same type; a replaced type keeps its number.
int DocumentTypeTable::AddOrReplaceType(DocumentType type) {
  if (type.name.size() > kMaxTypeNameLength) type.name.resize(kMaxTypeNameLength);
  if (type.name.empty()) return -1;
  type.options.tabWidth = std::clamp(type.options.tabWidth, kMinTabWidth, kMaxTabWidth);
  type.options.marginWidth = std::clamp(type.options.marginWidth, kMinMarginWidth, kMaxMarginWidth);
  const int existing = FindByName(type.name);
  if (existing >= 0) {
    types_[existing] = std::move(type);
    return existing;
  }
  types_.push_back(std::move(type));
  return static_cast<int>(types_.size() - 1);
}

bool DocumentTypeTable::RemoveType(int type) {
  // Type 0 and out-of-range numbers return false; after an erase, a number held elsewhere for a
  // later type names the next type.
  if (type <= 0 || static_cast<std::size_t>(type) >= types_.size()) return false;
  types_.erase(types_.begin() + type);
  return true;
}

std::optional<std::string_view> ValidateCustomPattern(
    std::string_view pattern,
    const std::function<std::optional<int>(std::string_view)>& groupCount) {
  // An empty groupCount function is treated like a pattern that does not compile.
  const std::optional<int> groups = groupCount ? groupCount(pattern) : std::nullopt;
  if (!groups) return "Parse pattern is not valid.";
  if (*groups != 1) return "Parse pattern must contain ONE group.";
  return std::nullopt;
}

std::vector<std::string> ChooserFilters(const DocumentTypeTable& table) {
  std::vector<std::string> filters = {"All Files (*)"};
  for (size_t type = 0; type < table.Count(); ++type) {
    std::string entries;
    for (std::string_view entry : FilterEntries(table.Filter(static_cast<int>(type)))) {
      if (!entries.empty()) entries += ' ';
      entries += entry;
    }
    // Types whose filter has no entries, such as Default, are left out; C Source File gives "C
    // Source File (*.c *.h)".
    if (!entries.empty())
      filters.push_back(table.Name(static_cast<int>(type)) + " (" + entries + ")");
  }
  return filters;
}

}  // namespace codalith
