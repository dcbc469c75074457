/*
 * Converts project file paths between full, stored (relative) and display forms, using '/' as the
 * separator. All three are pure string functions.
 */
#include "base/path_names.h"

namespace codalith {

std::string FileDisplayKey(std::string_view storedPath) {
  // Splits at the last slash: "src/base/a.cc" gives "a.cc (src/base)".
  size_t slash = storedPath.rfind('/');
  if (slash == std::string_view::npos) return std::string(storedPath);
  std::string key(storedPath.substr(slash + 1));
  key += " (";
  key += storedPath.substr(0, slash);
  key += ')';
  return key;
}

std::string RelativeToProject(std::string_view path, std::string_view directory) {
  // With directory "/proj", "/proj/x" gives "x". "/projx/y", "/proj" and "/proj/" are returned
  // whole.
  if (!directory.empty() && path.size() > directory.size() + 1 &&
      path.substr(0, directory.size()) == directory && path[directory.size()] == '/')
    return std::string(path.substr(directory.size() + 1));
  return std::string(path);
}

std::string JoinProjectPath(std::string_view storedPath, std::string_view directory) {
  // A stored path starting with '/' is already full and is returned as it is.
  if (!storedPath.empty() && storedPath[0] == '/') return std::string(storedPath);
  std::string out(directory);
  out += '/';
  out += storedPath;
  return out;
}

}  // namespace codalith
