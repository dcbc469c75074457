#pragma once
// The project directory file PROJECTS.DB in the program directory, shared by every project
// and every instance (each opens it only for the moment of one operation).
//
// A record file (magic 0x814) of 140-byte ProjectDirectoryRecords:
//
//     0  in-use marker (record file layer)
//     4  project name N (the project's path without extension), NUL-terminated,
//        zero-filled, at most 135 characters                                     136 bytes
//
// Trailing area: the record file's length-prefixed value, length 4, holding the record number
// of the project that was current when last recorded, or -1.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace codalith {

inline constexpr uint32_t kProjectListMagic = 0x814;
inline constexpr uint32_t kProjectListRecordSize = 140;
inline constexpr size_t kMaxProjectNameLength = 135;

// ProgramDirectoryPath()/PROJECTS.DB unless a test or start-up chose another path.
std::string ProjectListPath();
void SetProjectListPath(std::string path);  // empty: back to the default

// A run started with -pt leaves the recorded current project alone until Remove Project...
void SetKeepLastProject(bool keep);
bool KeepLastProject();

// The name part of a project name: no directory, no extension.
std::string ProjectBareName(std::string_view name);

// The record of a project named `name`: the full name N, or a bare name matched against the
// name part of each record. -1 when none (or the file cannot be opened).
int32_t FindProjectRecord(std::string_view name);
// Finds the record of N or adds one; adding records it as the current project (unless
// KeepLastProject). -1 on failure ("Unable to create the project directory file: %s." when the
// file can be neither opened nor created, or a name that does not fit).
int32_t AddProjectRecord(std::string_view name);
bool DeleteProjectRecord(int32_t rec);
std::optional<std::string> ProjectRecordName(int32_t rec);
// Every record, in record order.
std::vector<std::pair<int32_t, std::string>> ListProjectRecords();

// The recorded current project, -1 when none or unreadable.
int32_t ReadLastProject();
bool WriteLastProject(int32_t rec);

}  // namespace codalith
