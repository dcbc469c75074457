#pragma once
// The parse driver: which parser runs for a text of a document type, the custom tag pass, and
// what a failure leaves behind. Every parser reads lines through a LineSource, so the driver
// serves file buffers and whole files read into memory alike.

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "parse/document_type.h"
#include "parse/line_source.h"
#include "parse/symbol_list.h"

namespace codalith {

// A compiled custom tag pattern: the start and length of group 1 in a matching line.
using LineMatcher =
    std::function<std::optional<std::pair<std::size_t, std::size_t>>(std::string_view line)>;
// Compiles a custom tag pattern (case kept); nullopt when it does not compile.
using PatternCompiler = std::function<std::optional<LineMatcher>(std::string_view pattern)>;

// Custom tag patterns compiled by the program's own pattern engine (regular expressions, case
// kept); a pattern without a group does not compile. Lines of any length are matched.
PatternCompiler ProgramPatternCompiler();

// A text's symbols and how far they were parsed; each file buffer owns one.
struct BufferSymbols {
  std::unique_ptr<SymbolList> list;
  std::optional<std::size_t> parsedLines;  // the line count the list was parsed up to
};

struct ParseRequest {
  // Background mode: the poll is asked for pending input; a true answer ends the parse with
  // failure and the old state kept, to be retried later.
  bool background = false;
  std::function<bool()> inputPending;
  bool oleMacros = true;   // the option "Parse standard C/C++ OLE macros"
  bool isScratch = false;  // the Scratch buffer is never parsed
  // Foreground parses show "Parsing Symbols..." through it while they run.
  std::function<void(std::string_view)> status;
  PatternCompiler compilePattern;  // ProgramPatternCompiler() when empty
};

enum class ParseOutcome {
  Parsed,       // the list is up to date (possibly empty after a failed stock parse)
  NotParsed,    // nothing to do: up to date already, the Scratch buffer, or no parser at all
  Dropped,      // the custom tag pass failed: the text keeps no symbol list
  Interrupted,  // background mode with input pending: the old state is kept for a retry
};

// Parses the whole text by the document type's stock parser and custom tag pass.
ParseOutcome ParseBuffer(BufferSymbols& symbols, LineSource& source, const DocumentType& type,
                         const ParseRequest& request);

// The custom tag pass over the whole text: each line matching the pattern opens a symbol of the
// type (customTagType - 1) named by group 1, closed at the next one or at the last line.
bool RunCustomTagPass(SymbolList& list, LineSource& source, std::string_view pattern, uint8_t type,
                      const PatternCompiler& compile, const std::function<bool()>& inputPending);

// `codalith --symbols FILE...`: parses each file by its document type and prints one line per
// symbol, NAME TAB TYPE-NAME TAB FILE TAB LINE (1-based lnName), in list order. Block entries
// are not printed. Returns 0, or 1 when a file could not be read (reported on stderr, the other
// files are still printed).
int RunSymbolsMode(const std::vector<std::string>& files, std::FILE* out);

}  // namespace codalith
