#pragma once
// Symbol lists of file buffers: each buffer's list lives on the buffer, becomes stale when its
// lines change, and is brought up to date by the idle work (after half a second of quiet,
// window by window, giving way to pending input) or on demand.

#include <string>
#include <string_view>

#include "parse/line_source.h"
#include "parse/parse_driver.h"

namespace codalith {

struct App;
struct FileBuffer;

// A file buffer's lines for the parsers. Each Line() call reads the whole line (any length).
class FileBufferLines final : public LineSource {
 public:
  explicit FileBufferLines(FileBuffer& buffer) : buffer_(buffer) {}
  size_t LineCount() const override;
  std::string_view Line(size_t i) override;

 private:
  FileBuffer& buffer_;
  std::string line_;
};

// The buffer's symbols (created empty and stale on first use).
BufferSymbols& SymbolsOf(FileBuffer& buffer);
bool SymbolsStale(const FileBuffer& buffer);
// The buffer's symbols are read again at the next parse (its document type may have changed).
void MarkSymbolsStale(FileBuffer& buffer);

// Parses the buffer by its document type when its list is stale. In the background the parse
// gives way to pending input (and stays stale, to be retried).
ParseOutcome ReparseBuffer(App& app, FileBuffer& buffer, bool background);

// Registers the idle step that re-parses changed open files, and the listener that marks
// changed buffers stale.
void RegisterParsing(App& app);

}  // namespace codalith
