#pragma once
// How a project stores and shows file paths: relative to the project's folder when inside it,
// and "NAME (DIR)" in lists sorted by file name.

#include <string>
#include <string_view>

namespace codalith {

// "NAME (DIR)" for a path with a separator, else the path unchanged.
std::string FileDisplayKey(std::string_view storedPath);
// The stored form of a path: the part after "directory/" when the path lies inside the
// directory, else the path itself.
std::string RelativeToProject(std::string_view path, std::string_view directory);
// The full path of a stored path: a relative one is joined to the directory.
std::string JoinProjectPath(std::string_view storedPath, std::string_view directory);

}  // namespace codalith
