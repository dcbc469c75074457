/*
 * Chooses and runs the symbol parser for a buffer according to its document type, then optionally
 * runs a line-by-line pattern pass that adds custom tag symbols. ParseBuffer fills a fresh
 * SymbolList and stores it, with the parsed line count, into BufferSymbols only at the end, so an
 * interrupted parse leaves the previous symbols in place. ProgramPatternCompiler supplies the
 * default regular-expression matcher for the custom pass. RunSymbolsMode drives ParseBuffer over
 * files and prints one tab-separated record per symbol.
 */
#include "parse/parse_driver.h"

#include "search/pattern.h"
#include "search/pattern_match.h"

#include <cstring>
#include <iterator>
#include <sstream>

#include "parse/assembler_parser.h"
#include "parse/c_parser.h"
#include "parse/html_parser.h"
#include "parse/line_symbols.h"
#include "parse/macro_file_parser.h"
#include "parse/resource_file_parser.h"
#include "parse/search_results_parser.h"
#include "parse/symbol_type.h"
#include "platform/file_io.h"

namespace codalith {
namespace {

// A background pattern pass asks for pending input every this many lines.
constexpr std::size_t kTagPassPollLines = 10;

bool IsCFamily(Language language) {
  return language == Language::C || language == Language::Cpp || language == Language::Java;
}

}  // namespace

PatternCompiler ProgramPatternCompiler() {
  // Patterns compile as regular expressions and must have at least one group; the first group
  // gives the name's start and length.
  return [](std::string_view text) -> std::optional<LineMatcher> {
    std::unique_ptr<CompiledPattern> compiled;
    if (TryCompilePattern(text, {.regularExpression = true}, compiled) != PatternStatus::Ok ||
        compiled->groupCount < 1)
      return std::nullopt;
    // Held by shared_ptr so that every copy of the returned LineMatcher uses the same compiled
    // pattern.
    std::shared_ptr<CompiledPattern> pattern(std::move(compiled));
    return LineMatcher(
        [pattern](std::string_view line) -> std::optional<std::pair<std::size_t, std::size_t>> {
          // MatchLine works on state kept in the pattern, so the direction and start position are
          // reset before each line.
          pattern->forward = true;
          pattern->matchStart = 0;
          if (!MatchLine(*pattern, line) || pattern->groups.empty()) return std::nullopt;
          const GroupSlot& g = pattern->groups[0];
          // A group that took no part in the match (negative start) or has an inverted range gives
          // no symbol.
          if (g.start < 0 || g.end < g.start) return std::nullopt;
          return std::make_pair(static_cast<std::size_t>(g.start),
                                static_cast<std::size_t>(g.end - g.start));
        });
  };
}

bool RunCustomTagPass(SymbolList& list, LineSource& source, std::string_view pattern, uint8_t type,
                      const PatternCompiler& compile, const std::function<bool()>& inputPending) {
  const std::optional<LineMatcher> match = compile(pattern);
  if (!match) return false;
  const std::size_t count = source.LineCount();
  for (std::size_t ln = 0; ln < count; ++ln) {
    if (inputPending && ln % kTagPassPollLines == kTagPassPollLines - 1 && inputPending())
      return false;
    const std::string_view text = source.Line(ln);
    const auto group = (*match)(text);
    // An empty group would give an empty name, so such lines add nothing.
    if (!group || group->second == 0) continue;
    AddOpenSymbol(list, type, ln, group->first, text.substr(group->first, group->second));
  }
  // Closes the last open symbol at the final line, since no later symbol will close it.
  if (count > 0) list.CloseOpen(count - 1);
  return true;
}

ParseOutcome ParseBuffer(BufferSymbols& symbols, LineSource& source, const DocumentType& type,
                         const ParseRequest& request) {
  const std::size_t lines = source.LineCount();
  // A stored list whose parsed line count equals the current count is kept as it is; only a
  // changed count or a missing list goes on to a parse.
  if (symbols.list && symbols.parsedLines && *symbols.parsedLines == lines)
    return ParseOutcome::NotParsed;
  const Language language = LanguageFromInt(type.options.language).value_or(Language::None);
  const int32_t customType = type.options.customTagType;
  if (request.isScratch) return ParseOutcome::NotParsed;
  if (language == Language::None && customType == 0) return ParseOutcome::NotParsed;

  // A foreground parse gets no poll, so it cannot be interrupted and its failures are never
  // reported as Interrupted.
  const std::function<bool()> poll = request.background ? request.inputPending : nullptr;
  auto list = std::make_unique<SymbolList>(language);
  // When a language parser and a custom pass both run, the list is told to close extents at the
  // next symbol.
  list->SetCloseToNextSymbol(language != Language::None && customType != 0);

  if (language != Language::None) {
    bool ok = true;
    if (!request.background && request.status) request.status("Parsing Symbols...");
    if (IsCFamily(language)) {
      CParseOptions options;
      options.language = language;
      options.oleMacros = request.oleMacros;
      options.inputPending = poll;
      ok = ParseC(*list, source, options);
    } else if (language == Language::EditorMacro) {
      ok = ParseMacroFile(*list, source, poll);
    } else if (language == Language::Assembly) {
      ok = ParseAssembler(*list, source, poll);
    } else if (language == Language::SearchResults) {
      ok = ParseSearchResults(*list, source, poll);
    } else if (language == Language::ResourceFile) {
      ok = ParseResourceFile(*list, source, poll);
    } else if (language == Language::Html) {
      ok = ParseHtml(*list, source, poll);
    }
    if (!ok) {
      // A failure while input is pending counts as an interruption and leaves the stored symbols
      // untouched. Any other failure discards the partial symbols and continues with an empty
      // list, so the custom pass still runs.
      if (request.background && poll && poll()) return ParseOutcome::Interrupted;
      list = std::make_unique<SymbolList>(language);
    }
  }

  // customTagType counts from 1 and 0 means none; the call below passes it as the zero-based
  // symbol type.
  if (customType > 0 && customType <= kSymbolTypeCount) {
    const PatternCompiler compile =
        request.compilePattern ? request.compilePattern : ProgramPatternCompiler();
    if (!RunCustomTagPass(*list, source, type.pattern, static_cast<uint8_t>(customType - 1),
                          compile, poll)) {
      if (request.background && poll && poll()) return ParseOutcome::Interrupted;
      // A failed custom pass drops the buffer's symbols entirely, so the next call parses again.
      symbols.list.reset();
      symbols.parsedLines.reset();
      return ParseOutcome::Dropped;
    }
  }
  symbols.list = std::move(list);
  // Recording the line count is what lets the early return above skip the next call.
  symbols.parsedLines = lines;
  return ParseOutcome::Parsed;
}

// Parses each file with a default request and the document type its path selects, printing the
// name, type name, path and one-based name line. A read failure is reported on stderr, sets the
// return status to 1 and moves on to the next file.
int RunSymbolsMode(const std::vector<std::string>& files, std::FILE* out) {
  DocumentTypeTable table;
  int status = 0;
  for (const std::string& path : files) {
    std::string text;
    if (int rc = ReadFileContents(path, &text); rc != 0) {
      // The negated return code is passed to strerror, so ReadFileContents reports failures as
      // negative error numbers.
      std::fprintf(stderr, "codalith: cannot read %s: %s\n", path.c_str(), std::strerror(-rc));
      status = 1;
      continue;
    }
    TextLines lines(std::move(text));
    BufferSymbols symbols;
    ParseRequest request;
    ParseBuffer(symbols, lines, table.Type(table.TypeForFile(path)), request);
    if (!symbols.list) continue;
    for (const ParsedSymbol& s : symbols.list->elements()) {
      const std::string_view typeName = SymbolTypeName(s.Type());
      // Symbols whose type has no name are not printed.
      if (typeName.empty()) continue;
      std::string name = s.name;  // a directive's name may hold tabs, the field separator
      for (char& c : name) {
        if (c == '\t') c = ' ';
      }
      std::fprintf(out, "%s\t%.*s\t%s\t%zu\n", name.c_str(), static_cast<int>(typeName.size()),
                   typeName.data(), path.c_str(), s.lnName + 1);
    }
  }
  return status;
}

}  // namespace codalith
