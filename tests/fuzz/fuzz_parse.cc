// Feeds arbitrary bytes to the parse driver as a text, with the first byte choosing the document
// type (C, C++, Java, a custom tag type, or C with a background poll that answers at random) and
// whether the bodies of the functions and classes found are parsed too. Checks that the parse
// ends, that the list stays sorted with saturated instances and sane positions, and that every
// symbol's name position lies inside the text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "parse/c_parser.h"
#include "parse/document_type.h"
#include "parse/line_source.h"
#include "parse/parse_driver.h"
#include "parse/symbol_list.h"
#include "parse/symbol_type.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckList(const codalith::SymbolList& list, codalith::TextLines& lines) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    const codalith::ParsedSymbol& s = list[i];
    Check(!s.name.empty() && s.name.size() <= codalith::kMaxSymbolName);
    Check(s.Instance() <= codalith::kMaxInstance);
    Check(s.lnName < lines.LineCount());
    Check(s.lnFirst < lines.LineCount());
    if (i > 0) Check(codalith::CompareSymbolNames(list[i - 1].name, s.name) <= 0);
    if (s.children) CheckList(*s.children, lines);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  codalith::TextLines lines(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  static const codalith::DocumentTypeTable table;
  const char* const typeNames[] = {"C Source File", "C++ Source File", "Java Source File",
                                   "Make File", "C Source File"};
  const int choice = mode % 5;
  codalith::ParseRequest request;
  request.oleMacros = (mode & 0x08) != 0;
  uint32_t seed = mode;
  if (choice == 4) {
    request.background = true;
    request.inputPending = [&seed] {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 16) % 7 == 0;
    };
  }
  codalith::BufferSymbols symbols;
  codalith::ParseBuffer(symbols, lines, table.Type(table.FindByName(typeNames[choice])), request);
  if (!symbols.list) return 0;
  codalith::SymbolList& list = *symbols.list;
  CheckList(list, lines);
  if ((mode & 0x10) && choice < 3) {
    codalith::CParseOptions options;
    options.language = choice == 0   ? codalith::Language::C
                       : choice == 1 ? codalith::Language::Cpp
                                     : codalith::Language::Java;
    for (std::size_t i = 0; i < list.size() && i < 50; ++i) {
      codalith::ParseBody(list, i, lines, options);
      codalith::IsInsideComment(lines, list[i].lnName, list[i].ichName);
    }
    CheckList(list, lines);
  }
  return 0;
}
