/*
 * Builds the full paths of an open project's files in file-index order. One walk over the file
 * records fills a table indexed by record number, and then the index entries pick paths out of
 * that table.
 */
#include "project/project_file_paths.h"

#include "base/path_names.h"
#include "project/project_files.h"

namespace codalith {

std::vector<std::string> ProjectFilePaths(ProjectHandle h) {
  OpenProject* p = GetProject(h);
  if (!p) return {};
  // Records are read in record order, then put in index order.
  std::vector<std::string> byRecord;
  ForEachFileRecord(h, [&](uint32_t entry, const FileRecord& r) {
    const size_t rec = FileEntryRecord(entry);
    if (byRecord.size() <= rec) byRecord.resize(rec + 1);
    byRecord[rec] = JoinProjectPath(r.path, p->directory);
    return true;
  });
  std::vector<std::string> out;
  out.reserve(FileCount(h));
  for (size_t i = 0; i < FileCount(h); ++i) {
    const size_t rec = FileEntryRecord(FileIndexEntry(h, i));
    // An index entry whose record the walk never reached, or whose joined path is empty, is
    // skipped, so the result can be shorter than FileCount.
    if (rec < byRecord.size() && !byRecord[rec].empty()) out.push_back(std::move(byRecord[rec]));
  }
  return out;
}

}  // namespace codalith
