// The workspace with the real program: the files, carets and selections of one run come back
// at the next start, and a file that went missing in between is reported once.

#include <gtest/gtest.h>
#include <unistd.h>

#include "e2e/program_runner.h"

namespace codalith::testing {
namespace {

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(Workspace, TheNextStartHasTheSameFilesCaretsAndSelections) {
  ProgramRunner p;
  const std::string f = p.home() + "/../f.c", g = p.home() + "/../g.c";
  WriteFileBytes(f, "a1\na2\na3\na4\n");
  WriteFileBytes(g, "b1\nb2\nb3\n");
  pid_t pid = p.Start({}, "first");
  ASSERT_TRUE(p.WaitUntilServing()) << p.Stderr("first");
  EXPECT_EQ(p.Exec("[OPEN(" + f + ")][RUNCMD(Cursor Down)][RUNCMD(Cursor Down)][OPEN(" + g +
                   ")][RUNCMD(Cursor Down)][RUNCMD(Select Char Right)][RUNCMD(Select Char "
                   "Right)][EXIT()]"),
            0);
  EXPECT_EQ(p.Wait(pid), 0);
  ASSERT_EQ(access((p.home() + "/GLOBAL.WK").c_str(), F_OK), 0) << "written at exit";

  // g is in front with "b2" selected; f's caret is on its third line.
  pid = p.Start({}, "second");
  ASSERT_TRUE(p.WaitUntilServing()) << p.Stderr("second");
  EXPECT_EQ(p.Exec("[RUNCMD(Cut)][RUNCMD(Save)][RUNCMD(Close Window)][RUNCMD(Cut "
                   "Line)][RUNCMD(Save)][EXIT()]"),
            0);
  EXPECT_EQ(p.Wait(pid), 0);
  EXPECT_EQ(ReadFileBytes(g), "b1\n\nb3\n") << p.Stderr("second");
  EXPECT_EQ(ReadFileBytes(f), "a1\na2\na4\n") << p.Stderr("second");

  // A file that no longer exists is reported once; the others open.
  ASSERT_EQ(unlink(f.c_str()), 0);
  pid = p.Start({}, "third");
  ASSERT_TRUE(p.WaitUntilServing()) << p.Stderr("third");
  EXPECT_EQ(p.Exec("[EXIT()]"), 0);
  EXPECT_EQ(p.Wait(pid), 0);
  EXPECT_EQ(Count(p.Stderr("third"), "does not exist and cannot be opened."), 1u)
      << p.Stderr("third");
}

}  // namespace
}  // namespace codalith::testing
