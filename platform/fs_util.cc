/*
 * Path helpers below work on strings alone, while the directory, existence and atomic-write
 * helpers reach the disk through CurrentFileSystem(), so a replacement file system sees every such
 * call. MakeDirectories climbs parents through DirName and IsDirectory. WriteFileAtomically
 * combines RandomChars with OpenOwned, WriteAt, Sync, Close and Rename in that order. RandomChars
 * keeps one generator, seeded once for the process.
 */
#include "platform/fs_util.h"

#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <vector>

#include "platform/file_io.h"

namespace codalith {

std::string DirName(std::string_view path) {
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  // A path such as "/x" yields "/" rather than "", so the root stays a parent.
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::string BaseName(std::string_view path) {
  size_t slash = path.rfind('/');
  // A trailing slash yields an empty name: "a/b/" gives "".
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string JoinPath(std::string_view dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  // An absolute name replaces the folder entirely.
  if (!name.empty() && name[0] == '/') return std::string(name);
  std::string out(dir);
  // out is not empty here, because an empty dir returned above.
  if (out.back() != '/') out += '/';
  out += name;
  return out;
}

std::string AbsolutePath(std::string_view path, std::string_view base) {
  std::string joined = (!path.empty() && path[0] == '/') ? std::string(path) : JoinPath(base, path);
  std::vector<std::string> parts;
  size_t i = 0;
  // The bound includes joined.size(), so the text after the last slash is still read as a
  // component. Example: "/a/./b/../c" keeps a, then b, drops b for "..", keeps c, giving "/a/c";
  // "/../x" gives "/x" because ".." at the root is dropped.
  while (i <= joined.size()) {
    size_t j = joined.find('/', i);
    if (j == std::string::npos) j = joined.size();
    std::string part = joined.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (const auto& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

std::string CurrentDirectory() {
  std::vector<char> buf(4096);
  // getcwd fails with ERANGE while the buffer is too short, so the buffer doubles from 4096; any
  // other failure gives ".".
  while (!getcwd(buf.data(), buf.size())) {
    if (errno != ERANGE) return ".";
    buf.resize(buf.size() * 2);
  }
  return buf.data();
}

std::string HomeDirectory() {
  const char* home = getenv("HOME");
  // An empty HOME counts as unset; the password database comes next, then "/".
  if (home && *home) return home;
  if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

std::string ExecutablePath() {
  std::vector<char> buf(4096);
  // readlink writes no terminator, so the result is built from its returned length; any failure
  // gives "".
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  return std::string(buf.data(), static_cast<size_t>(n));
}

std::string RandomChars(size_t count) {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937_64 rng{std::random_device{}()};
  // sizeof counts the terminating NUL, so 63 - 2 = 61 is the last index of the 62 letters and
  // digits.
  std::uniform_int_distribution<size_t> pick(0, sizeof kChars - 2);
  std::string s(count, 'X');
  for (char& c : s) c = kChars[pick(rng)];
  return s;
}

bool IsDirectory(const std::string& path) {
  FileStat st;
  return !path.empty() && CurrentFileSystem().Stat(path, &st) == 0 && st.directory;
}

bool PathExists(const std::string& path) {
  FileStat st;
  return !path.empty() && CurrentFileSystem().LinkStat(path, &st) == 0;
}

bool MakeDirectories(const std::string& path, unsigned mode) {
  if (path.empty()) return false;
  if (IsDirectory(path)) return true;
  std::string parent = DirName(path);
  // The parent != path test stops the recursion at "/", whose DirName is "/" again; a bare name
  // has no parent and creates directly.
  if (!parent.empty() && parent != path && !IsDirectory(parent) && !MakeDirectories(parent, mode))
    return false;
  const int rc = CurrentFileSystem().MakeDirectory(path, mode);
  // EEXIST counts as success only if the name is a directory by now, as when another process
  // created it meanwhile.
  return rc == 0 || (rc == -EEXIST && IsDirectory(path));
}

int WriteFileAtomically(const std::string& path, std::string_view bytes, unsigned mode) {
  FileSystem& fs = CurrentFileSystem();
  std::string tmp;
  int rc = -EEXIST;
  UniqueFd fd;
  // A new six-character suffix is tried only while the name is taken; any other open error ends
  // the loop, and it is returned below.
  for (int attempt = 0; attempt < 100 && rc == -EEXIST; ++attempt) {
    tmp = path + "." + RandomChars(6);
    fd = fs.OpenOwned(tmp, OpenHow::CreateNew, &rc);
  }
  if (!fd.valid()) return rc;
  rc = fs.SetMode(fd.get(), mode);
  uint64_t done = 0;
  // Short writes continue at offset done; a zero-length write is turned into -ENOSPC so the loop
  // cannot spin forever.
  while (rc == 0 && done < bytes.size()) {
    const int64_t n = fs.WriteAt(fd.get(), bytes.data() + done, bytes.size() - done, done);
    if (n < 0)
      rc = static_cast<int>(n);
    else if (n == 0)
      rc = -ENOSPC;
    else
      done += static_cast<uint64_t>(n);
  }
  // Syncing before the rename gets the new contents onto the disk before the name points at them.
  if (rc == 0) rc = fs.Sync(fd.get());
  // The file is always closed; its result counts only when nothing failed earlier.
  if (int closed = fd.Close(); rc == 0) rc = closed;
  if (rc == 0) rc = fs.Rename(tmp, path);
  // Any failure, the rename included, removes the temporary file.
  if (rc != 0) fs.Unlink(tmp);
  return rc;
}

unsigned NewFileMode() {
  // The umask can only be read by setting it; it is put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // Example: a umask of 022 gives 0644.
  return 0666u & ~static_cast<unsigned>(mask);
}

}  // namespace codalith
