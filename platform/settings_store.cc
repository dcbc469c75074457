/*
 * Each scope's values live in a case-insensitive map that Open loads and Write rewrites whole
 * after every Set or Remove. Set and Remove change the map first and put the old entry back when
 * the write fails, so the map keeps matching the file. Escape and Unescape are inverses for
 * backslash, line feed and carriage return.
 */
#include "platform/settings_store.h"

#include <fcntl.h>
#include <stdlib.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/file_io.h"
#include "platform/fs_util.h"

namespace codalith {
namespace {

// Carriage returns are escaped as well, as "\r".
std::string Escape(std::string_view v) {
  std::string out;
  for (char c : v) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

std::string Unescape(std::string_view v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    // A backslash before any other character yields that character; a lone trailing backslash is
    // kept as it is.
    if (v[i] == '\\' && i + 1 < v.size()) {
      char n = v[++i];
      out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
    } else {
      out += v[i];
    }
  }
  return out;
}

}  // namespace

bool SettingsStore::NoCaseLess::operator()(const std::string& a, const std::string& b) const {
  // "Color" and "color" are one key; assigning through an equal key keeps the spelling first
  // stored.
  return strcasecmp(a.c_str(), b.c_str()) < 0;
}

bool SettingsStore::Open(const std::string& userFile, const std::string& machineFile,
                         std::string* error) {
  userFile_ = userFile;
  machineFile_ = machineFile;
  // Cleared first, so a second Open does not mix in values from earlier files.
  user_.clear();
  machine_.clear();
  std::string folder = DirName(userFile);
  if (!folder.empty() && !MakeDirectories(folder, 0700)) {
    if (error) *error = "Cannot create the settings folder " + folder + ": " + std::strerror(errno);
    return false;
  }
  for (auto scope : {SettingsScope::User, SettingsScope::Machine}) {
    const std::string& path = scope == SettingsScope::User ? userFile_ : machineFile_;
    if (path.empty()) continue;
    std::string bytes;
    if (int rc = ReadFileContents(path, &bytes); rc != 0) {
      // A missing file leaves its scope empty instead of failing.
      if (rc == -ENOENT) continue;
      if (error) *error = "Cannot read " + path + ": " + std::strerror(-rc);
      return false;
    }
    std::istringstream in(bytes);
    std::string line;
    while (std::getline(in, line)) {
      // Files with CRLF line ends read the same as LF ones.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      size_t eq = line.find('=');
      // A line with an empty name is skipped. The split is at the first '=', so values may hold
      // '='; names are not trimmed, and a later duplicate name overrides an earlier one.
      if (eq == std::string::npos || eq == 0) continue;
      ValuesOf(scope)[line.substr(0, eq)] = Unescape(std::string_view(line).substr(eq + 1));
    }
  }
  return true;
}

std::optional<std::string> SettingsStore::Get(SettingsScope scope, std::string_view name) const {
  const Values& v = ValuesOf(scope);
  auto it = v.find(std::string(name));
  if (it == v.end()) return std::nullopt;
  return it->second;
}

std::optional<long> SettingsStore::GetNumber(std::string_view name) const {
  auto v = Get(name);
  if (!v) return std::nullopt;
  // No error check: "12abc" gives 12 and "abc" gives 0.
  return strtol(v->c_str(), nullptr, 10);
}

bool SettingsStore::Set(SettingsScope scope, std::string_view name, std::string_view value) {
  // Such characters in a name would split or misread the line when the file is read back.
  if (name.empty() || name.find_first_of("=\n\r") != std::string_view::npos) return false;
  Values& v = ValuesOf(scope);
  auto it = v.find(std::string(name));
  // An unchanged value skips the rewrite.
  if (it != v.end() && it->second == value) return true;
  std::optional<std::string> old;
  if (it != v.end()) old = it->second;
  v[std::string(name)] = std::string(value);
  if (Write(scope)) return true;
  if (old)
    v[std::string(name)] = *old;
  else
    v.erase(std::string(name));
  return false;
}

bool SettingsStore::Remove(SettingsScope scope, std::string_view name) {
  Values& v = ValuesOf(scope);
  auto it = v.find(std::string(name));
  // Removing an absent name succeeds without writing.
  if (it == v.end()) return true;
  std::string old = it->second;
  v.erase(it);
  if (Write(scope)) return true;
  v[std::string(name)] = old;
  return false;
}

bool SettingsStore::Write(SettingsScope scope) {
  const std::string& path = scope == SettingsScope::User ? userFile_ : machineFile_;
  // No file for this scope: writing fails, so Set and Remove roll back and return false.
  if (path.empty()) return false;
  std::string text = "# Codalith settings\n";
  for (const auto& [k, val] : ValuesOf(scope)) text += k + "=" + Escape(val) + "\n";
  // Both scopes are written with mode 0600, whatever the mode they had before.
  return WriteFileAtomically(path, text, 0600) == 0;
}

std::string SettingsStore::DefaultUserFile() {
  const char* xdg = getenv("XDG_CONFIG_HOME");
  std::string base;
  // A relative XDG_CONFIG_HOME is ignored in favour of ~/.config.
  if (xdg && *xdg == '/')
    base = xdg;
  else
    base = HomeDirectory() + "/.config";
  return base + "/codalith/settings.conf";
}

std::string SettingsStore::DefaultMachineFile() {
  std::string exe = ExecutablePath();
  // Empty when the program's path is unknown; Open then skips the machine scope.
  if (exe.empty()) return {};
  return DirName(exe) + "/settings.conf";
}

}  // namespace codalith
