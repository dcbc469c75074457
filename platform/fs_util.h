#pragma once
// Small path and whole-file helpers for the spine (settings, directories, marker files).
// Buffers and databases go through the disk-file layer instead. Whatever touches the disk
// goes through the program-wide FileSystem (file_io.h), so that tests can make it fail.

#include <cstddef>
#include <string>
#include <string_view>

namespace codalith {

std::string DirName(std::string_view path);  // "" for a bare name, "/" for "/x"
std::string BaseName(std::string_view path);
std::string JoinPath(std::string_view dir, std::string_view name);
// Makes a relative path absolute against `base` and removes "." and ".." components
// lexically (symbolic links are not resolved).
std::string AbsolutePath(std::string_view path, std::string_view base);
// The process's current folder. The program reads it once, at start-up, and never changes
// it: it keeps its own working folder (Directories) and resolves names against that.
std::string CurrentDirectory();
std::string HomeDirectory();
std::string ExecutablePath();

bool IsDirectory(const std::string& path);
// `count` random letters and digits, for names that must not collide.
std::string RandomChars(size_t count);

// Whether the name exists; a symbolic link exists even when it leads nowhere.
bool PathExists(const std::string& path);
// Creates the folder and its missing parents; true when it exists afterwards.
bool MakeDirectories(const std::string& path, unsigned mode = 0755);
// Writes a temporary file beside `path`, syncs it and renames it over `path`: 0 or -errno.
// On failure `path` is as it was and no temporary file is left.
int WriteFileAtomically(const std::string& path, std::string_view bytes, unsigned mode);
// The permission bits a file created with the usual permissions gets: 0666 less the umask.
unsigned NewFileMode();

}  // namespace codalith
