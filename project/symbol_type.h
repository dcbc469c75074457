#pragma once
// The kinds of symbol the parsers find and the database stores, and the one ordering of
// symbol, file, macro and custom-command names.

#include <cstdint>
#include <string_view>

namespace codalith {

// One byte in every stored form (SymbolRecord, SymbolIndexEntry, SymbolLocation type word).
enum class SymbolType : uint8_t {
  Function = 0,
  Macro = 1,
  Struct = 2,
  Union = 3,
  Typedef = 4,
  Variable = 5,
  Constant = 6,
  Enum = 7,
  CustomTag = 8,
  EditorMacro = 9,
  Class = 10,
  Method = 11,
  EnumConstant = 12,
  Prototype = 13,
  Directive = 14,  // #-directives live only in a buffer's symbol list, never in the database
  SearchResult = 15,
  Label = 16,
  Member = 17,
  Interface = 18,
  Resource = 19,
  File = 20,
};

inline constexpr int kSymbolTypeCount = 21;

// The display name used in lists and in the macro record's Type field ("Enum Constant");
// "" for a value outside 0..20.
std::string_view SymbolTypeName(int type);
// The name of the picture shown for the kind ("EnumConst"); "" outside 0..20.
std::string_view SymbolTypeIcon(int type);

// Leading underscores of each name are skipped; the rest is compared pairwise over the shorter
// remaining length with ASCII letters folded to lower case, the first difference deciding;
// when there is none, the shorter remainder comes first, and between equal remainders the
// difference of the full lengths (underscores included) decides. So "Foo" == "foo", "_foo"
// sorts just after "foo", and two names are equal exactly when they are equal with letters
// folded. Negative, zero or positive.
int CompareSymbolNames(std::string_view a, std::string_view b);

}  // namespace codalith
