#pragma once
// Finding the definitions of a name: the scopes searched in order, and the ranking of what
// they give.
//
// Scopes, in order (a quiet call also stops between them when input is pending):
//   1. open buffers (call flag kLookupOpenBuffers): the start buffer's scopes from the
//      innermost body around the start position outward (bodies parsed on demand), so that
//      parameters and locals come first; with kLookupStopAtLocal a local ends the search.
//      Then every other open buffer at file level;
//   2. the current project's symbol index: a binary search for the name and the run of equal
//      names after it (no scan, and no record read beyond the run); with kLookupFilesByName
//      also the project files of that name;
//   3. the projects of the project symbol path, when the option asks for them always or
//      nothing was found yet; each opened quietly, searched and closed;
//   4. the Base project, when nothing was found yet;
//   5. the help topic, when nothing was found and the option and kLookupHelpTopic ask for it.
//
// A result is not added twice: an earlier one with the same instance, nesting level, file
// flag, exact name and file path stands for it. Ranking (RankDefinitions) then filters by
// letter case, prefers definitions to prototypes, and orders by nesting level, line and kind.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "project/lookup_request.h"
#include "project/project_db.h"
#include "project/symbol_location.h"

namespace codalith {

struct App;
struct FileBuffer;
class SymbolList;
struct ParsedSymbol;

inline constexpr char kMsgSymbolNotFound[] = "Symbol not found: %s";

// Where a lookup searches, and the options that steer it.
struct LookupScope {
  App* app = nullptr;  // open buffers are searched only with an App
  ProjectHandle current = kNoProject;
  std::string symbolPath;  // project names separated by blanks, tabs or ';'
  bool searchPathAlways =
      false;                  // "Search symbol path, even if symbol is found in current project"
  bool tryHelpTopic = false;  // "Try Help Topic if symbol not found"
  std::string baseProject;    // the Base project's name N; empty for none
  std::string workingDir;     // relative names on the symbol path start here
  std::function<bool()> inputPending;
  // Shows the help topic for a name; false when the help has none. Empty: no help.
  std::function<bool(const std::string& name)> showHelpTopic;
};

// The program's scope: the current project, the options, the Base project in the program
// directory, the help hook.
LookupScope LookupScopeOf(App& app);
// The help topic seam (the help commands own the help file).
void SetHelpTopicHook(std::function<bool(const std::string& name)> hook);

// The Base project's name in a program directory.
std::string BaseProjectName(const std::string& programDirectory);

std::vector<SymbolLocation> FindDefinitions(const LookupScope& scope, const LookupRequest& request,
                                            uint32_t flags);

// The symbols of one project's index that answer the request (a prefix request with an empty
// name answers every symbol), in index order, at most `limit` of them.
std::vector<SymbolLocation> SearchProjectIndex(ProjectHandle h, const LookupRequest& request,
                                               size_t limit);

// A symbol of a buffer's list as a location in that buffer.
SymbolLocation LocationOfParsed(const ParsedSymbol& symbol, FileBuffer& buffer);
// The symbol at `position` of a project's index as a location; `paths` keeps the full path of
// each FileRecord read so far. False when the record cannot be read.
bool LocationAtIndex(ProjectHandle h, size_t position,
                     std::unordered_map<int32_t, std::string>& paths, SymbolLocation* out);

// The rank of a kind when results are ordered (smaller first).
int TypeRank(uint8_t type);

// The post-processing of a result list (find_definitions.cc describes the rules).
void RankDefinitions(std::vector<SymbolLocation>& results, const LookupRequest& request,
                     uint32_t flags);

// The symbol lists around a line of a buffer, innermost first and the file level (`top`)
// last; the bodies on the way are parsed on demand.
std::vector<const SymbolList*> ScopesAround(SymbolList& top, FileBuffer& buffer, size_t line);

// Whether a name answers a request: equal under CompareSymbolNames, or for a prefix request,
// starting with it (letter case ignored).
bool NameAnswers(std::string_view name, const LookupRequest& request);

}  // namespace codalith
