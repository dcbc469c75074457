// Building and refreshing a project from the command line, as scripts and benchmarks do.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "e2e/program_runner.h"
#include "test_support.h"

namespace codalith::testing {
namespace {

// Reads bytes 28 to 31 as a little-endian 32-bit value; for example, bytes 01 00 00 00 give 1. A
// file shorter than 32 bytes, or one that cannot be read as bytes, yields 0xFFFFFFFF, so it never
// passes a comparison with 0.
uint32_t HeaderFlags(const std::string& path) {
  std::string bytes = ReadFileBytes(path);
  if (bytes.size() < 32) return 0xFFFFFFFF;
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[28 + i]);
  return v;
}

// Returns -1 when stat fails, so a missing file never equals a real size.
off_t SizeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

TEST(ProjectBuild, NewProjectFromTreeAndListThenQuietResync) {
  ProgramRunner p;
  const std::string work = p.home() + "/../work";
  ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((work + "/tree").c_str(), 0755), 0);
  WriteFileBytes(work + "/tree/a.c", "int alpha(void) { return 1; }\n");
  WriteFileBytes(work + "/tree/b.h", "struct beta { int x; };\n");
  WriteFileBytes(work + "/extra.c", "int extra;\n");
  // The list line is padded with spaces and followed by a blank line; the expected count of 3
  // files (a.c, b.h, extra.c) shows the padding is trimmed and the blank line adds nothing.
  WriteFileBytes(work + "/list.txt", "  " + work + "/extra.c  \n\n");
  const std::string project = work + "/PROJ";

  ASSERT_EQ(p.Run({"--batch", "--new-project", project, "--add-tree", work + "/tree", "--add-list",
                   work + "/list.txt"}),
            0)
      << p.lastStderr;
  EXPECT_NE(p.lastStderr.find("/work/PROJ: 3 files, 3 symbols."), std::string::npos)
      << p.lastStderr;
  EXPECT_EQ(HeaderFlags(project + ".PR"), 0u) << "closed in order";
  EXPECT_EQ(HeaderFlags(project + ".PS"), 0u);

  // -ub re-parses the changed file and ends with success.
  const off_t before = SizeOf(project + ".PS");
  WriteFileBytes(work + "/tree/a.c",
                 "int alpha(void) { return 1; }\nint gamma(void) { return 2; }\n");
  ASSERT_EQ(p.Run({"--batch", "-p", project, "-ub"}), 0) << p.lastStderr;
  EXPECT_EQ(SizeOf(project + ".PS"), before + 108) << "one symbol record more";
  EXPECT_EQ(HeaderFlags(project + ".PS"), 0u);
}

TEST(ProjectBuild, FailuresEndWithAStatusAndAMessage) {
  ProgramRunner p;
  // An empty regular file named plain, so creating the directory plain/P below it must fail.
  WriteFileBytes(p.home() + "/plain", "");
  EXPECT_EQ(p.Run({"--batch", "--new-project", p.home() + "/plain/P"}), 1);
  EXPECT_NE(p.lastStderr.find("Cannot create the directory " + p.home() + "/plain."),
            std::string::npos)
      << p.lastStderr;
  EXPECT_EQ(p.Run({"--batch", "--new-project", p.home() + "/Q", "--add-tree",
                   p.home() + "/no/such/folder"}),
            1);
  EXPECT_NE(p.lastStderr.find("is not a valid directory."), std::string::npos) << p.lastStderr;
  // A missing argument to --new-project ends with status 2, apart from the status 1 of a failed
  // build.
  EXPECT_EQ(p.Run({"--batch", "--new-project"}), 2);
  // Only a nonzero status is required here; the message check below tells the cause.
  EXPECT_NE(p.Run({"--batch", "-p", p.home() + "/NOPE", "-ub"}), 0);
  EXPECT_NE(p.lastStderr.find("Could not open project"), std::string::npos) << p.lastStderr;
}

}  // namespace
}  // namespace codalith::testing
