#pragma once
// The program's settings: two small key=value files that stand in for the per-user and the
// per-machine registry keys. Values are strings (numbers in decimal); an absent value leaves
// the caller's default in force. Names compare without regard to case, as registry names do.
// Every change rewrites its file through a temporary file and a rename, so a crash never
// leaves a half-written settings file.
//
// File form: one "name=value" per line; in values a backslash is written "\\" and a line
// break "\n". Lines that are empty, start with '#' or hold no '=' are ignored on reading.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace codalith {

enum class SettingsScope { User, Machine };

class SettingsStore {
 public:
  // Reads both files (missing files are empty). Creates the user file's folder. False only
  // when the user folder cannot be created or a file exists but cannot be read.
  bool Open(const std::string& userFile, const std::string& machineFile, std::string* error);

  std::optional<std::string> Get(SettingsScope scope, std::string_view name) const;
  std::optional<std::string> Get(std::string_view name) const {  // user scope
    return Get(SettingsScope::User, name);
  }
  // The value read as a decimal number the way the C library reads one; nullopt when absent.
  std::optional<long> GetNumber(std::string_view name) const;
  bool Set(SettingsScope scope, std::string_view name, std::string_view value);
  bool Set(std::string_view name, std::string_view value) {
    return Set(SettingsScope::User, name, value);
  }
  bool Remove(SettingsScope scope, std::string_view name);

  const std::string& userFile() const { return userFile_; }

  // $XDG_CONFIG_HOME/codalith/settings.conf, or ~/.config/codalith/settings.conf.
  static std::string DefaultUserFile();
  // settings.conf in the folder of the running program.
  static std::string DefaultMachineFile();

 private:
  struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  using Values = std::map<std::string, std::string, NoCaseLess>;
  bool Write(SettingsScope scope);
  Values& ValuesOf(SettingsScope s) { return s == SettingsScope::User ? user_ : machine_; }
  const Values& ValuesOf(SettingsScope s) const {
    return s == SettingsScope::User ? user_ : machine_;
  }

  std::string userFile_, machineFile_;
  Values user_, machine_;
};

}  // namespace codalith
