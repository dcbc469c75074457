#pragma once
// A lookup request: the name to find and which kinds of symbol answer it, built from the text
// around the cursor (or given by name: the command line, macros, the browsers).
//
// Masks have bit t for SymbolType t. The search mask says which kinds are found at all; the
// preferred mask says which count as definitions when ranking several results
// (find_definitions.h). The text after the word picks the masks:
//
//   plain word        all kinds                                   all kinds
//   word (            Function Macro Variable Constant Method     Function Macro Method
//                     Prototype
//   word . or ->      (as for "(")                                Struct Union Typedef Variable
//                                                                 Class Interface
//   word ::           Class                                       Class

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "parse/symbol_type.h"

namespace codalith {

struct DocumentWindow;
struct FileBuffer;

// The flags of a lookup call.
inline constexpr uint32_t kLookupOpenBuffers = 1;  // search open buffers (and complain)
inline constexpr uint32_t kLookupFilesByName = 2;  // project files whose name is the name
inline constexpr uint32_t kLookupHelpTopic = 4;    // try the help topic when nothing is found
inline constexpr uint32_t kLookupStopAtLocal = 8;  // a local result ends the search
inline constexpr uint32_t kLookupQuiet = 0x100;    // no messages; give way to pending input

constexpr uint32_t TypeBit(SymbolType t) {
  return 1u << static_cast<uint8_t>(t);
}
inline constexpr uint32_t kAllTypesMask = (1u << kSymbolTypeCount) - 1;
inline constexpr uint32_t kCallMask =
    TypeBit(SymbolType::Function) | TypeBit(SymbolType::Macro) | TypeBit(SymbolType::Variable) |
    TypeBit(SymbolType::Constant) | TypeBit(SymbolType::Method) | TypeBit(SymbolType::Prototype);
inline constexpr uint32_t kCallPreferred =
    TypeBit(SymbolType::Function) | TypeBit(SymbolType::Macro) | TypeBit(SymbolType::Method);
inline constexpr uint32_t kMemberAccessPreferred =
    TypeBit(SymbolType::Struct) | TypeBit(SymbolType::Union) | TypeBit(SymbolType::Typedef) |
    TypeBit(SymbolType::Variable) | TypeBit(SymbolType::Class) | TypeBit(SymbolType::Interface);
inline constexpr uint32_t kClassMask = TypeBit(SymbolType::Class);

inline bool MaskHas(uint32_t mask, uint8_t type) {
  return type < 32 && ((mask >> type) & 1) != 0;
}

struct LookupRequest {
  std::string name;  // trimmed, at most 63 characters
  uint32_t searchMask = kAllTypesMask;
  uint32_t preferredMask = kAllTypesMask;
  bool wholeName = true;       // cleared for prefix matching
  bool caseSensitive = false;  // see IsCaseSensitiveName
  bool includeFile = false;    // the name is the file of an #include line
  // Where the request was made: open-buffer searches start from the scopes around it.
  FileBuffer* startBuffer = nullptr;
  int32_t startLine = 0;
  uint32_t startIndex = 0;
  // The qualifier of a member access (the word before "." "->" or "::"), when there is one.
  std::shared_ptr<LookupRequest> qualifier;
};

// Whether a name asks for its own letter case: mixed case (some letter or digit differs from
// the first character in being lower case) or upper-case letters only. So "foo" finds Foo
// while "Foo" finds only Foo.
bool IsCaseSensitiveName(std::string_view name);

// A request for a plain name: all kinds, whole name, the case rule above.
LookupRequest RequestForName(std::string_view name);

// The request for the text at the window's cursor: the selection when it lies within one line,
// else the word at (or just before) the cursor, with the masks chosen by the text after it. On
// an #include line, the included file's name (without its folders), searched as a file by
// name. With `select` the word found is selected. False when there is no word.
bool BuildLookupRequest(DocumentWindow& window, bool select, LookupRequest* out);

}  // namespace codalith
