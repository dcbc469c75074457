#pragma once
// Symbol kinds and the one ordering of names.
//
// SymbolType values are stored (symbol files, symbol lists, macro records), so they never change.
// The display names are the texts lists show and the macro record's Type field holds.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace codalith {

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
  Directive = 14,  // "#-Directive": lives only in a buffer's symbol list, never stored
  SearchResult = 15,
  Label = 16,
  Member = 17,
  Interface = 18,
  Resource = 19,
  File = 20,
};
inline constexpr int kSymbolTypeCount = 21;
// The type byte of a nameless block entry ("{block}") in a symbol list; not a SymbolType.
inline constexpr uint8_t kBlockSymbolType = 129;

// "Function", "Macro", ... "File"; empty for values out of range (the block entry included).
std::string_view SymbolTypeName(uint8_t type);
// The bitmap name of the kind's icon ("Function", "Global", "Proto", ...); "Custom" for values
// out of range, as lists show the block entry.
std::string_view SymbolTypeIcon(uint8_t type);
// The type whose display name equals the text (letter case ignored).
std::optional<SymbolType> SymbolTypeFromName(std::string_view name);

// The ordering of symbol, file, macro and custom-command names: leading underscores skipped,
// letters folded to lower case, compared over the shorter remaining length; when those agree,
// the shorter remainder comes first, and between equal remainders the full lengths
// (underscores included) decide. So "Foo" and "foo" compare
// equal and "_foo" sorts just after "foo". Negative, zero or positive like strcmp.
int CompareSymbolNames(std::string_view a, std::string_view b);
// Eight folded bytes after the leading underscores, from the `from`-th on, big-endian,
// zero-padded: when two such words (the same `from`, the words before them equal) differ,
// they order the names as CompareSymbolNames does (a sort compares them first and the names
// only on a tie).
uint64_t SymbolNameOrderPrefix(std::string_view name, std::size_t from = 0);
// Appends the name after its leading underscores, letters folded to lower case; returns the
// number of underscores. Two names compare equal exactly when both parts are equal, and the
// folded bytes (compared as unsigned, shorter first) then the underscore counts give their order.
std::size_t AppendFoldedRemainder(std::string_view name, std::string* out);
// A key that two names share exactly when CompareSymbolNames finds them equal (for hashing).
std::string SymbolNameKey(std::string_view name);

}  // namespace codalith
