#pragma once
// Small path and whole-file helpers for the spine (settings, directories, marker files).
// Buffers and databases go through the disk-file layer instead.

#include <string>
#include <string_view>

namespace codalith {

std::string DirName(std::string_view path);  // "" for a bare name, "/" for "/x"
std::string BaseName(std::string_view path);
std::string JoinPath(std::string_view dir, std::string_view name);
// Makes a relative path absolute against `base` and removes "." and ".." components
// lexically (symbolic links are not resolved).
std::string AbsolutePath(std::string_view path, std::string_view base);
std::string CurrentDirectory();
std::string HomeDirectory();
std::string ExecutablePath();

bool IsDirectory(const std::string& path);
bool PathExists(const std::string& path);
// Creates the folder and its missing parents; true when it exists afterwards.
bool MakeDirectories(const std::string& path, unsigned mode = 0755);
bool ReadWholeFile(const std::string& path, std::string* bytes);  // errno set on failure
// Writes a temporary file beside `path`, syncs it and renames it over `path`.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, unsigned mode);

}  // namespace codalith
