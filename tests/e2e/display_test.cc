// The document window with the real program in a window: the key sequences of the display
// screenshots (scrolling, moving over tabs and wide characters, selecting, the status
// commands), checked through the text the core saves, not through pixels.

#include <gtest/gtest.h>

#include <string>

#include "e2e/program_runner.h"

namespace codalith::testing {
namespace {

TEST(Display, ScrollingSelectingAndStatusCommandsActOnTheCoreState) {
  ProgramRunner p;
  const std::string f = p.home() + "/../sched.c";
  std::string text;
  for (int i = 0; i < 60; ++i) {
    if (i == 5)
      text += "\xe4\xb8\xad\xe6\x96\x87x = 1;\n";  // two wide characters
    else if (i == 6)
      text += "\tif (x)\t/* tab */\n";
    else
      text += "line " + std::to_string(i) + "\n";
  }
  WriteFileBytes(f, text);
  const pid_t pid = p.StartWindow({f});
  ASSERT_TRUE(p.WaitUntilServing(pid)) << p.Stderr();
  // Three lines scrolled: the top of the window is line 3, which Cut Line removes. The wide
  // characters are one character each for the caret: two steps select both.
  EXPECT_EQ(p.Exec("[RUNCMD(Scroll Line Down)][RUNCMD(Scroll Line Down)][RUNCMD(Scroll Line "
                   "Down)][RUNCMD(Top Of Window)][RUNCMD(Cut Line)][RUNCMD(Cursor Down)]"
                   "[RUNCMD(Beginning Of Line)][RUNCMD(Select Char Right)][RUNCMD(Select Char "
                   "Right)][RUNCMD(Cut)]"),
            0);
  // The file's status and the horizontal bar switched off and on leave the text alone.
  EXPECT_EQ(
      p.Exec(
          "[RUNCMD(Show File Status)][RUNCMD(Horizontal Scroll Bar)][RUNCMD(Horizontal Scroll Bar)]"
          "[RUNCMD(Cursor Down)][RUNCMD(End Of Line)][RUNCMD(Select Char Left)]"
          "[RUNCMD(Cut)][RUNCMD(Save)]"),
      0);
  std::string expected;
  for (int i = 0; i < 60; ++i) {
    if (i == 3) continue;
    if (i == 5)
      expected += "x = 1;\n";
    else if (i == 6)
      expected += "\tif (x)\t/* tab *\n";
    else
      expected += "line " + std::to_string(i) + "\n";
  }
  EXPECT_EQ(ReadFileBytes(f), expected) << p.Stderr();
  EXPECT_EQ(p.Exec("[EXIT()]"), 0);
  EXPECT_EQ(p.Wait(pid), 0) << p.Stderr();
}

}  // namespace
}  // namespace codalith::testing
