/*
 * Answers the command-line project queries without a window: ParseQueryArgs reads the arguments,
 * and RunProjectQueryMode checks them and finds the project. It then runs --check through
 * RunCheck, or opens the database for the symbol list and the lookup. Answers go to out a line at
 * a time through PrintLine and errors go to err. Every path that opens the handle closes it after
 * the damage test.
 */
#include "app/lookup_batch.h"

#include "app/query_project.h"
#include "base/alerts.h"
#include "base/directories.h"
#include "base/format.h"
#include "project/find_definitions.h"
#include "project/lookup_commands.h"
#include "project/project_check.h"
#include "project/project_list.h"

namespace codalith {
namespace {

struct QueryArgs {
  std::string project;
  std::optional<std::string> lookup;
  bool symbolList = false;
  bool check = false;
  std::string error;
};

// Unknown arguments are skipped and a repeated option keeps its last value. An option with no
// value after it sets error and consumes nothing: {"-p", "X", "--lookup"} gives project X and the
// --lookup error.
QueryArgs ParseQueryArgs(const std::vector<std::string>& args) {
  QueryArgs q;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--lookup") {
      if (!hasValue)
        q.error = "--lookup needs a symbol";
      else
        q.lookup = args[++i];
    } else if (a == "--symbol-list") {
      q.symbolList = true;
    } else if (a == "--check") {
      q.check = true;
    } else if (a == "-p") {
      if (!hasValue)
        q.error = "-p needs a project name";
      else
        q.project = args[++i];
    }
  }
  return q;
}

void PrintLine(std::FILE* out, std::string line) {
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), out);
}

// --check: every problem a line, then a summary; 0 when sound, 1 when damaged, 2 when there is
// no project file at all.
int RunCheck(const std::string& name, std::FILE* out) {
  const ProjectCheck check = CheckProject(name);
  if (!check.opened) {
    PrintLine(out, Format("%s: no project file %s.PR", name, name));
    return 2;
  }
  for (const std::string& problem : check.problems) PrintLine(out, problem);
  if (check.problems.empty()) {
    PrintLine(out, Format("%s: sound: %d files, %d symbols.", name,
                          static_cast<int64_t>(check.files), static_cast<int64_t>(check.symbols)));
    return 0;
  }
  PrintLine(out, Format("%s: damaged: %d problems found.", name,
                        static_cast<int64_t>(check.problems.size())));
  std::fflush(out);
  return 1;
}

}  // namespace

std::optional<int> RunProjectQueryMode(const std::vector<std::string>& args, std::FILE* out,
                                       std::FILE* err) {
  QueryArgs q = ParseQueryArgs(args);
  // nullopt tells the caller that none of these queries was asked for.
  if (!q.lookup && !q.symbolList && !q.check) return std::nullopt;
  // An argument error found while parsing wins over the missing project, so only one message is
  // printed.
  if (q.error.empty() && q.project.empty()) q.error = "a project is needed: -p NAME";
  if (!q.error.empty()) {
    std::fprintf(err, "codalith: %s\n", q.error.c_str());
    return 2;
  }
  const std::optional<std::string> name = FindQueryProject(q.project, err);
  if (!name) return 2;
  // --check answers from the project files alone and returns before the database is opened, so a
  // --lookup or --symbol-list given with it is not run.
  if (q.check) return RunCheck(*name, out);
  const ProjectHandle h = OpenQueryProject(*name, err);
  if (h == kNoProject) return 2;
  // Stays 0 for a symbol list alone. A lookup makes it 1 when nothing is found, and damage found
  // below makes it 2 whatever the queries gave.
  int status = 0;
  if (q.symbolList) {
    PrintLine(out, SymbolListHeading());
    for (const SymbolListRow& row : ProjectSymbolRows(h)) PrintLine(out, SymbolListLine(row));
  }
  if (q.lookup) {
    LookupScope scope;
    scope.current = h;
    scope.baseProject = BaseProjectName(ProgramDirectoryPath());
    // Open buffers are asked for so that the letter-case rule applies as it does for Jump To
    // Definition; without an App there are none to search.
    const std::vector<SymbolLocation> found =
        FindDefinitions(scope, RequestForName(*q.lookup), kLookupOpenBuffers | kLookupQuiet);
    for (const SymbolLocation& l : found)
      PrintLine(out, l.name + '\t' + std::string(SymbolTypeName(l.Type())) + '\t' + l.file + '\t' +
                         std::to_string(l.NameLine() + 1));
    status = found.empty() ? 1 : 0;
  }
  // A read that found damage has said nothing yet (a query shows no messages): the answer
  // above may be incomplete.
  if (const OpenProject* p = GetProject(h); p && p->damaged()) {
    std::fprintf(err,
                 "codalith: project %s is damaged: %s; `codalith --batch -p %s -ub` rebuilds "
                 "it, `--check` lists the damage\n",
                 name->c_str(), p->damage.c_str(), name->c_str());
    status = 2;
  }
  std::fflush(out);
  CloseDatabase(h);
  return status;
}

}  // namespace codalith
