// --search and --references of the command line, run by the real program over a project it
// built itself with a Quick Search Index.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "e2e/program_runner.h"

namespace codalith::testing {
namespace {

class SearchQuery : public ::testing::Test {
 protected:
  void SetUp() override {
    src_ = p_.home() + "/src";
    mkdir(src_.c_str(), 0700);
    WriteFileBytes(src_ + "/a.c", "int kfree(void);\r\nkfreed();\nKFREE;\n");
    WriteFileBytes(src_ + "/b.h", "void x$y(void);\n");
    WriteFileBytes(src_ + "/c.c", "nothing\n");
    ASSERT_EQ(p_.Run({"--batch", "--new-project", p_.home() + "/P", "--add-tree", src_,
                      "--quick-search-index"}),
              0)
        << p_.lastStderr;
  }
  int Search(std::vector<std::string> args) {
    args.insert(args.begin(), {"--batch", "-p", p_.home() + "/P"});
    return p_.Run(args);
  }

  ProgramRunner p_;
  std::string src_;
};

TEST_F(SearchQuery, PrintsTheLinesFoundAsGrepDoesAndExitsByWhatItFound) {
  const std::string a = src_ + "/a.c";
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out;
  } cases[] = {
      {{"--search", "kfree"},
       0,
       a + ":1:int kfree(void);\n" + a + ":2:kfreed();\n" + a + ":3:KFREE;\n"},
      {{"--search", "kfree", "--word"}, 0, a + ":1:int kfree(void);\n" + a + ":3:KFREE;\n"},
      {{"--search", "kfree", "--word", "--case"}, 0, a + ":1:int kfree(void);\n"},
      {{"--search", "kfree[d]", "--regex"}, 0, a + ":2:kfreed();\n"},
      {{"--references", "x$y"}, 0, src_ + "/b.h:1:void x$y(void);\n"},
      {{"--search", "nowhere", "--word"}, 1, ""},
      {{"--search", "k[", "--regex"}, 2, ""},
      {{"--search"}, 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    EXPECT_EQ(Search(c.args), c.status) << p_.lastStderr;
    EXPECT_EQ(p_.lastStdout, c.out);
  }
}

TEST_F(SearchQuery, TheIndexSkipsFilesAndUnreadableFilesAreErrors) {
  // The index still says c.c holds no "kfree" (nothing synchronized it): a whole-word search
  // asks it and skips the file; --no-index reads it.
  WriteFileBytes(src_ + "/c.c", "kfree\n");
  EXPECT_EQ(Search({"--search", "kfree", "--word", "--case"}), 0);
  EXPECT_EQ(p_.lastStdout, src_ + "/a.c:1:int kfree(void);\n");
  EXPECT_EQ(Search({"--search", "kfree", "--word", "--case", "--no-index"}), 0);
  EXPECT_EQ(p_.lastStdout, src_ + "/a.c:1:int kfree(void);\n" + src_ + "/c.c:1:kfree\n");

  // A file that cannot be read is named and makes the status 2, even with lines found.
  ASSERT_EQ(unlink((src_ + "/b.h").c_str()), 0);
  EXPECT_EQ(Search({"--search", "kfree", "--case", "--no-index"}), 2);
  EXPECT_NE(p_.lastStderr.find("Can't search " + src_ + "/b.h."), std::string::npos)
      << p_.lastStderr;
  EXPECT_NE(p_.lastStdout.find("a.c:1:int kfree(void);"), std::string::npos);
}

}  // namespace
}  // namespace codalith::testing
