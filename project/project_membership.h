#pragma once
// Adding files to a project and removing them: one file, a folder or a folder tree, the files
// named in a list file, and the eligibility rule (the document type is "included when adding
// to projects").
//
// With background synchronization on, an added file is only recorded (path and last-write
// time, both flags set): reading and parsing it is the synchronization's work, which runs in
// bulk. Otherwise the file is parsed and its symbols stored at once. Adding many files at once
// inserts them into the file index in one merge (AddFileRecords), so adding a tree of tens of
// thousands of files stays linear apart from the sort.

#include <cstddef>
#include <string>
#include <vector>

#include "project/project_db.h"

namespace codalith {

struct App;
class DocumentTypeTable;

// Whether files of this path's document type are added to projects.
bool IncludedInProjects(const DocumentTypeTable& types, const std::string& path);

// The eligible files of `dir` (and with `tree` of every folder below it, without following
// links to folders and without hidden folders such as .git), absolute, each folder's names in
// byte order; files already in project `h` and the project's own files (N.PR, N.PS, N.PI,
// N.WK, N.CF, N.RPT, N.lock) are left out. A folder that cannot be listed adds nothing;
// `error`, when given, receives 0 or the -errno of the first such folder.
std::vector<std::string> EligibleFiles(App& app, ProjectHandle h, const std::string& dir, bool tree,
                                       int* error = nullptr);

// Adds one file (an absolute path). Fails with its message when the file exists only in an
// unsaved buffer, is already part of the project, or cannot be read.
bool AddFile(App& app, ProjectHandle h, const std::string& path);
// AddFile, asking "Do you want to continue adding other files?" when it fails; false when the
// user answered No.
bool AddFileAsking(App& app, ProjectHandle h, const std::string& path);

struct AddResult {
  size_t added = 0;
  size_t failed = 0;
  bool stopped = false;  // Cancel in the progress box, or No to the continue question
};
// Adds files that are not yet in the project, with a progress box when `progress`. Files that
// are already in it are skipped without a message.
AddResult AddFiles(App& app, ProjectHandle h, const std::vector<std::string>& paths, bool progress);

// Every eligible file of a folder (with `tree`: of the tree below it).
AddResult AddDirectory(App& app, ProjectHandle h, const std::string& dir, bool tree, bool progress);

// Add File List: each line of the list file, trimmed, is a path (made absolute against
// `baseFolder`, the working folder when empty; empty lines skipped); a folder adds its
// eligible files, an existing file not yet in the project is added.
AddResult AddFileList(App& app, ProjectHandle h, const std::string& listPath,
                      const std::string& baseFolder = {});

// Removes a file (absolute path) from the project; with `deleteFromDisk` a file that is not
// open in a buffer is deleted too. A path not in the project shows "File \"%s\" is not part of
// project \"%s\"." unless `quiet`.
bool RemoveProjectFile(App& app, ProjectHandle h, const std::string& path, bool deleteFromDisk,
                       bool quiet);

}  // namespace codalith
