/*
 * Maps SymbolType values to display names and icon names through a table indexed by the value, and
 * implements the one name ordering. It also builds two keys that agree with that ordering: a
 * 64-bit prefix for sorting and a canonical string for hashing. Folding lowers only ASCII A–Z;
 * every other byte is compared as it stands.
 */
#include "parse/symbol_type.h"

#include <algorithm>
#include <array>

namespace codalith {
namespace {

struct TypeRow {
  std::string_view name;
  std::string_view icon;
};

// Row order must follow the enum values, because lookups index by the value and SymbolTypeFromName
// casts the row index back.
constexpr std::array<TypeRow, kSymbolTypeCount> kTypes = {{
    {"Function", "Function"},
    {"Macro", "Macro"},
    {"Struct", "Struct"},
    {"Union", "Union"},
    {"Typedef", "Typedef"},
    {"Variable", "Global"},
    {"Constant", "Const"},
    {"Enum", "Enum"},
    {"Custom Tag", "Custom"},
    {"Editor Macro", "Function"},
    {"Class", "Class"},
    {"Method", "Method"},
    {"Enum Constant", "EnumConst"},
    {"Prototype", "Proto"},
    {"#-Directive", "PreProc"},
    {"Search Result", "Search"},
    {"Label", "Label"},
    {"Member", "Member"},
    {"Interface", "Interface"},
    {"Resource", "Resource"},
    {"File", "File"},
}};

// Bytes outside A–Z, including bytes of 128 and above, are returned unchanged as unsigned values.
unsigned char Lower(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

}  // namespace

std::string_view SymbolTypeName(uint8_t type) {
  return type < kTypes.size() ? kTypes[type].name : std::string_view();
}

std::string_view SymbolTypeIcon(uint8_t type) {
  return type < kTypes.size() ? kTypes[type].icon : std::string_view("Custom");
}

std::optional<SymbolType> SymbolTypeFromName(std::string_view name) {
  for (std::size_t t = 0; t < kTypes.size(); ++t) {
    const std::string_view n = kTypes[t].name;
    // The length check comes first so std::equal never reads past the shorter text.
    if (n.size() != name.size()) continue;
    if (std::equal(n.begin(), n.end(), name.begin(),
                   [](char a, char b) { return Lower(a) == Lower(b); }))
      return static_cast<SymbolType>(t);
  }
  return std::nullopt;
}

int CompareSymbolNames(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && a[i] == '_') ++i;
  while (j < b.size() && b[j] == '_') ++j;
  const std::size_t n = std::min(a.size() - i, b.size() - j);
  for (std::size_t k = 0; k < n; ++k) {
    // Differences are taken between unsigned folded bytes, so bytes above 127 sort after letters.
    const int d = static_cast<int>(Lower(a[i + k])) - static_cast<int>(Lower(b[j + k]));
    if (d != 0) return d;
  }
  // A shorter remainder sorts first, then the full lengths decide. Comparing only the full
  // lengths here would make "__a" equal to "a13" (and "a13" unequal to "a24"): no order at
  // all, and a binary search could report the one for the other.
  if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j ? -1 : 1;
  // For example, "_Foo" and "foo" leave equal remainders of equal length; the full lengths 4 and 3
  // then make "_Foo" greater.
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

uint64_t SymbolNameOrderPrefix(std::string_view name, std::size_t from) {
  std::size_t i = 0;
  while (i < name.size() && name[i] == '_') ++i;
  i += from;
  uint64_t key = 0;
  for (std::size_t k = 0; k < 8; ++k) {
    const std::size_t at = i + k;
    // Big-endian packing makes integer order follow byte order, and zero padding puts a shorter
    // name first; "ab" gives 0x6162000000000000.
    key = key << 8 | (at < name.size() ? Lower(name[at]) : 0u);
  }
  return key;
}

std::size_t AppendFoldedRemainder(std::string_view name, std::string* out) {
  std::size_t i = 0;
  while (i < name.size() && name[i] == '_') ++i;
  const std::size_t at = out->size();
  // The output grows once and is written in place.
  out->resize(at + name.size() - i);
  char* to = out->data() + at;
  for (std::size_t k = i; k < name.size(); ++k) *to++ = static_cast<char>(Lower(name[k]));
  return i;
}

std::string SymbolNameKey(std::string_view name) {
  std::string key;
  key.reserve(name.size() + 4);
  const std::size_t underscores = AppendFoldedRemainder(name, &key);
  // The NUL separates the folded text from the underscore count, so "foo" and "_foo" get different
  // keys ending in "0" and "1".
  key.push_back('\0');
  key += std::to_string(underscores);
  return key;
}

}  // namespace codalith
