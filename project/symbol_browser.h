#pragma once
// The symbol browsers (Browse Global Symbols..., Browse Local File Symbols...): a list of the
// current project's symbol index or of the current file's symbols, narrowed as the user types
// a name into "S&ymbol:" and by the Criteria check boxes, with the buttons Jump, Info..,
// &References, Insert w/Args, Insert Name, List and Close.
//
// The list never copies the symbols: it keeps the positions (in the index, or in the file's
// list) of the symbols shown, finds the range of a typed prefix by halving over the sorted
// names, and reads a row's text only when the row is drawn.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "project/project_db.h"
#include "project/symbol_location.h"

namespace codalith {

struct App;
struct FileBuffer;
class SymbolList;

// One row of the symbol list file (SYMLIST.TXT).
struct SymbolListRow {
  std::string name;
  std::string file;  // as stored in the FileRecord
  uint32_t lnFirst = 0;
};

// The symbols a browser lists, sorted by name without regard to case and leading underscores.
class BrowseSource {
 public:
  virtual ~BrowseSource() = default;
  virtual size_t size() = 0;
  virtual std::string Name(size_t i) = 0;
  virtual uint8_t Type(size_t i) = 0;
  // The row the list shows for the symbol: its name, kind and (for the project's index) file,
  // separated by tabs.
  virtual std::string Row(size_t i) = 0;
  // The symbol as a location; false when it cannot be read.
  virtual bool Location(size_t i, SymbolLocation* out) = 0;
  // The symbol's line of the symbol list file.
  virtual SymbolListRow ListRow(size_t i) = 0;
};

// The current project's symbol index.
std::unique_ptr<BrowseSource> ProjectBrowseSource(ProjectHandle h);
// The file-level symbols of a buffer's list (the list must outlive the source).
std::unique_ptr<BrowseSource> FileBrowseSource(const SymbolList& list, FileBuffer& buffer);

// The positions of `source` shown for a typed prefix (letter case and leading underscores
// ignored) under the Criteria mask, in name order.
std::vector<uint32_t> FilterSymbols(BrowseSource& source, std::string_view prefix,
                                    uint32_t criteria);

// What the browser dialog ended with.
enum class BrowseAction { Close, Jump, References, InsertWithArgs, InsertName, List };
struct BrowseResult {
  BrowseAction action = BrowseAction::Close;
  SymbolLocation chosen;         // Jump, References, Insert...: the selected symbol
  std::vector<uint32_t> listed;  // List: the positions in the source of every symbol shown
};

// Runs the browser dialog titled `title` over `source`, starting with `filter` typed. The
// Criteria boxes start from and are kept in app.symbolCriteria. Info.. shows Symbol Info for
// the selected symbol without ending the browser (its Jump and References end it).
BrowseResult RunSymbolBrowser(App& app, std::string_view title, BrowseSource& source,
                              const std::string& filter);

}  // namespace codalith
