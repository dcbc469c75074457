#include "project/symbol_type.h"

#include <cstddef>

namespace codalith {
namespace {

struct TypeInfo {
  std::string_view name;
  std::string_view icon;
};

constexpr TypeInfo kTypes[kSymbolTypeCount] = {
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
};

unsigned char Fold(char c) {
  auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

}  // namespace

std::string_view SymbolTypeName(int type) {
  return type >= 0 && type < kSymbolTypeCount ? kTypes[type].name : std::string_view();
}

std::string_view SymbolTypeIcon(int type) {
  return type >= 0 && type < kSymbolTypeCount ? kTypes[type].icon : std::string_view();
}

int CompareSymbolNames(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && a[i] == '_') ++i;
  while (j < b.size() && b[j] == '_') ++j;
  size_t n = a.size() - i < b.size() - j ? a.size() - i : b.size() - j;
  for (size_t k = 0; k < n; ++k) {
    int d = static_cast<int>(Fold(a[i + k])) - static_cast<int>(Fold(b[j + k]));
    if (d != 0) return d;
  }
  // A shorter remainder sorts first, then the full lengths decide. Comparing only the full
  // lengths here would make "__a" equal to "a13" (and "a13" unequal to "a24"): no order at
  // all, and a binary search could report the one for the other.
  if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j ? -1 : 1;
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

}  // namespace codalith
