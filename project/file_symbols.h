#pragma once
// From a parse to the database: the symbols of a text that a project stores for one file.
// Saving a project buffer, synchronization and lookups that find a file out of date all go
// through here, so that every path stores exactly the same records for the same text.

#include <cstdint>
#include <string>
#include <vector>

#include "parse/line_source.h"
#include "parse/parse_driver.h"
#include "parse/symbol_list.h"
#include "platform/file_stamp.h"
#include "project/project_db.h"

namespace codalith {

// The file-level symbols of a list as database inputs, in list order: nested symbols, block
// entries and #-Directives are left out (they live only in a buffer's list).
std::vector<SymbolInput> DatabaseSymbols(const SymbolList& list);

// Stores `symbols` (database inputs, as DatabaseSymbols makes them) as the symbols of the
// project file `fileRec`, parsed from a text of `lineCount` lines whose file had `stamp`.
bool StoreInputSymbols(ProjectHandle h, int32_t fileRec, std::vector<SymbolInput> symbols,
                       const FileStamp& stamp, int32_t lineCount, const std::string& fileName);

// StoreInputSymbols with the symbols of `list` (nullptr: no symbols).
bool StoreListSymbols(ProjectHandle h, int32_t fileRec, const SymbolList* list,
                      const FileStamp& stamp, int32_t lineCount, const std::string& fileName);

// Parses `lines` by `type` and stores the result for `fileRec`. An interrupted background
// parse stores nothing and fails (the file stays flagged).
bool ParseAndStoreSymbols(ProjectHandle h, int32_t fileRec, LineSource& lines,
                          const DocumentType& type, const ParseRequest& request,
                          const FileStamp& stamp, const std::string& fileName);

}  // namespace codalith
