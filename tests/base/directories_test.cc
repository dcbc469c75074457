/*
 * Tests how the program chooses its temporary, program and backup folders from stored settings,
 * environment variables and the program directory. EnvScope saves each variable before a test
 * changes it and restores them all when the test ends, so clearing TEMP and TMP does not leak into
 * other tests. The first test walks the temporary-folder fallback chain: TMP, then program/TEMP
 * once the stored TempDir is gone, then the program directory itself when TEMP cannot be created.
 * The second test checks the folders and files ChooseDirectories derives from CODALITH_HOME and
 * the settings it writes back.
 */
#include "base/directories.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/fs_util.h"
#include "platform/settings_store.h"
#include "test_support.h"

namespace codalith {
namespace {

using testing::ScopedTempDir;

// Sets or clears environment variables for one test and restores them afterwards.
class EnvScope {
 public:
  // Records the earlier value, or that there was none, before changing anything; a null value
  // unsets the variable instead of setting it.
  void Set(const char* name, const char* value) {
    const char* old = getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // Restores in reverse order, so a variable Set twice in one scope ends with the value it had
  // before the first Set.
  ~EnvScope() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second)
        setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        unsetenv(it->first.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(Directories, TemporaryFolderFallsBackInTheDocumentedOrder) {
  ScopedTempDir dir;
  std::string program = dir.File("prog");
  ASSERT_TRUE(MakeDirectories(program));
  std::string other = dir.File("other");
  ASSERT_TRUE(MakeDirectories(other));
  SettingsStore settings;
  ASSERT_TRUE(settings.Open(dir.File("u.conf"), "", nullptr));
  EnvScope env;

  env.Set("TEMP", nullptr);
  env.Set("TMP", other.c_str());
  EXPECT_EQ(ChooseTempDirectory(settings, program), other);
  EXPECT_EQ(settings.Get("TempDir"), other) << "a chosen folder is written back";

  settings.Set("TempDir", dir.File("gone"));  // no longer exists: ignored
  env.Set("TMP", nullptr);
  // With the stored folder missing and both TEMP and TMP cleared, the choice falls to program +
  // "/TEMP", which the call creates.
  EXPECT_EQ(ChooseTempDirectory(settings, program), program + "/TEMP");
  EXPECT_TRUE(IsDirectory(program + "/TEMP"));

  // TEMP cannot be created (a file stands in the way): the program directory itself.
  std::string program2 = dir.File("prog2");
  ASSERT_TRUE(MakeDirectories(program2));
  testing::WriteFileBytes(program2 + "/TEMP", "x");
  // The previous call may have written program/TEMP back as TempDir, and that folder exists, so
  // without removing it, it would be chosen here.
  settings.Remove(SettingsScope::User, "TempDir");
  EXPECT_EQ(ChooseTempDirectory(settings, program2), program2);
}

TEST(Directories, StartUpFoldersComeFromTheProgramDirectory) {
  ScopedTempDir dir;
  EnvScope env;
  // The program directory comes from CODALITH_HOME even though "home/sub" does not exist yet; the
  // clips folder check below shows that folders are created under it.
  env.Set("CODALITH_HOME", dir.File("home/sub").c_str());
  env.Set("TEMP", nullptr);
  env.Set("TMP", nullptr);
  SettingsStore settings;
  ASSERT_TRUE(settings.Open(dir.File("u.conf"), "", nullptr));
  Directories d;
  ASSERT_TRUE(ChooseDirectories(settings, d));
  EXPECT_EQ(d.program, dir.File("home/sub"));
  EXPECT_EQ(settings.Get("InitDir"), d.program);
  EXPECT_EQ(d.temp, d.program + "/TEMP");
  EXPECT_EQ(d.backup, d.program + "/BACKUP");
  EXPECT_EQ(settings.Get("BackupDir"), d.backup);
  EXPECT_TRUE(IsDirectory(d.clips));
  EXPECT_EQ(d.projectsDb, d.program + "/PROJECTS.DB");
  EXPECT_EQ(d.configFile, d.program + "/GLOBAL.CF");
  EXPECT_EQ(d.workspaceFile, d.program + "/GLOBAL.WK");
}

}  // namespace
}  // namespace codalith
