/*
 * Turns a parsed symbol list into database inputs and hands them to StoreSymbols for one project
 * file. ParseAndStoreSymbols parses, StoreListSymbols converts and StoreInputSymbols packs the
 * request; each calls the next, so every entry point ends in the same store call.
 */
#include "project/file_symbols.h"

namespace codalith {

std::vector<SymbolInput> DatabaseSymbols(const SymbolList& list) {
  std::vector<SymbolInput> out;
  out.reserve(list.size());
  for (const ParsedSymbol& s : list.elements()) {
    const uint8_t type = s.Type();
    // Nested symbols and Directives are skipped, and so is any type at or past kSymbolTypeCount,
    // so the cast below only sees types below it.
    if (s.Level() != 0 || type >= kSymbolTypeCount ||
        type == static_cast<uint8_t>(SymbolType::Directive))
      continue;
    SymbolInput in;
    in.name = s.name;
    in.type = static_cast<SymbolType>(type);
    in.instance = static_cast<uint8_t>(s.Instance());
    // Nesting is 0 because only level-0 symbols pass the filter above.
    in.nesting = 0;
    in.lnFirst = static_cast<int32_t>(s.lnFirst);
    in.lineCount = static_cast<int32_t>(s.lineCount);
    in.lnName = static_cast<int32_t>(s.lnName);
    in.ichName = static_cast<int32_t>(s.ichName);
    in.extra = s.extra;
    out.push_back(std::move(in));
  }
  return out;
}

bool StoreInputSymbols(ProjectHandle h, int32_t fileRec, std::vector<SymbolInput> symbols,
                       const FileStamp& stamp, int32_t lineCount, const std::string& fileName) {
  StoreSymbolsRequest request;
  request.fileRecord = fileRec;
  request.stamp = stamp;
  request.lineCount = lineCount;
  request.fileName = fileName;
  request.symbols = std::move(symbols);
  return StoreSymbols(h, request);
}

bool StoreListSymbols(ProjectHandle h, int32_t fileRec, const SymbolList* list,
                      const FileStamp& stamp, int32_t lineCount, const std::string& fileName) {
  // A null list still makes a store call, with no symbols.
  return StoreInputSymbols(h, fileRec, list ? DatabaseSymbols(*list) : std::vector<SymbolInput>{},
                           stamp, lineCount, fileName);
}

bool ParseAndStoreSymbols(ProjectHandle h, int32_t fileRec, LineSource& lines,
                          const DocumentType& type, const ParseRequest& request,
                          const FileStamp& stamp, const std::string& fileName) {
  BufferSymbols parsed;
  // Only an interrupted parse stops here; any other outcome stores whatever list the parse left,
  // possibly none.
  if (ParseBuffer(parsed, lines, type, request) == ParseOutcome::Interrupted) return false;
  return StoreListSymbols(h, fileRec, parsed.list.get(), stamp,
                          static_cast<int32_t>(lines.LineCount()), fileName);
}

}  // namespace codalith
