/*
 * Turns a location into the quoted key=value record macros read, and resolves the name of the
 * project it came from, preferring an open project over the directory file.
 */
#include "project/symbol_location.h"

#include "base/format.h"
#include "project/project_list.h"

namespace codalith {

std::string LocationRecordText(const SymbolLocation& l, const std::string& projectName) {
  return Format(
      "Symbol=\"%s\";Type=\"%s\";Project=\"%s\";File=\"%s\";lnFirst=\"%d\";lnLim=\"%d\";"
      "lnName=\"%d\";ichName=\"%d\";Instance=\"%d\"",
      l.name, SymbolTypeName(l.Type()), projectName, l.file, l.lnFirst, l.LnLim(), l.lnName,
      l.ichName, static_cast<int32_t>(l.Instance()));
}

std::string LocationProjectName(const SymbolLocation& l) {
  // A negative project number means the location has no project, so the name is empty.
  if (l.project < 0) return {};
  // A project open in this process answers without reading the directory file.
  for (ProjectHandle h = 0; h < kMaxOpenProjects; ++h)
    if (const OpenProject* p = GetProject(h); p && p->directoryRecord == l.project) return p->name;
  // When the directory file has no name for the record, the result is empty.
  return ProjectRecordName(l.project).value_or(std::string());
}

}  // namespace codalith
