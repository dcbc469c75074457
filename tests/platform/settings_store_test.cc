/*
 * Tests a settings store kept in a user file with a machine file beside it. The first test sets,
 * removes and rejects names in one store, then reopens the file in a new store: values must keep
 * their bytes, name lookups ignore letter case, and no temporary files may be left behind. The
 * second test reads decimal numbers from a file written by hand.
 */
#include "platform/settings_store.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.h"

namespace codalith {
namespace {

using testing::ScopedTempDir;

TEST(SettingsStore, ValuesSurviveAReopenWithTheirBytes) {
  ScopedTempDir dir;
  std::string user = dir.File("cfg/codalith/settings.conf");
  {
    SettingsStore s;
    ASSERT_TRUE(s.Open(user, dir.File("machine.conf"), nullptr));
    EXPECT_FALSE(s.Get("WindowRect"));
    ASSERT_TRUE(s.Set("WindowRect", "30, 30, 994, 738"));
    ASSERT_TRUE(s.Set("Odd", "a=b\\c\nd"));
    ASSERT_TRUE(s.Set("FileBufs", "256"));
    ASSERT_TRUE(s.Remove(SettingsScope::User, "FileBufs"));
    EXPECT_FALSE(s.Set("bad=name", "x"));
  }
  SettingsStore s;
  ASSERT_TRUE(s.Open(user, dir.File("machine.conf"), nullptr));
  EXPECT_EQ(s.Get("windowrect"), "30, 30, 994, 738") << "names ignore case";
  EXPECT_EQ(s.Get("Odd"), "a=b\\c\nd");
  EXPECT_FALSE(s.Get("FileBufs"));
  EXPECT_FALSE(s.Get(SettingsScope::Machine, "WindowRect"));
  // Only the settings file is left in its folder: no temporary files behind.
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.File("cfg/codalith"))) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST(SettingsStore, NumbersReadAsDecimal) {
  ScopedTempDir dir;
  // "B= 7x" must read as 7 and "C=junk" as 0, while the absent D gives no value at all; the
  // comment line and the line without "=" must not stop the reading.
  testing::WriteFileBytes(dir.File("u.conf"), "A=12\nB= 7x\nC=junk\n# comment\nnoequals\n");
  SettingsStore s;
  ASSERT_TRUE(s.Open(dir.File("u.conf"), "", nullptr));
  EXPECT_EQ(s.GetNumber("A"), 12);
  EXPECT_EQ(s.GetNumber("B"), 7);
  EXPECT_EQ(s.GetNumber("C"), 0);
  EXPECT_FALSE(s.GetNumber("D"));
}

}  // namespace
}  // namespace codalith
