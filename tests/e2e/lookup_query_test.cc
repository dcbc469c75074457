// The project queries of the command line, run by the real program over a project built here
// through the database itself.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "e2e/program_runner.h"
#include "parse/document_type.h"
#include "parse/line_source.h"
#include "platform/file_stamp.h"
#include "project/file_symbols.h"
#include "project/project_list.h"
#include "storage/disk_file_table.h"

namespace codalith::testing {
namespace {

class LookupQuery : public ::testing::Test {
 protected:
  void SetUp() override {
    util_ = p_.home() + "/src/util.c";
    header_ = p_.home() + "/src/util.h";
    mkdir((p_.home() + "/src").c_str(), 0700);
    WriteFileBytes(header_, "int calc(int v);\n");
    WriteFileBytes(util_, "#include \"util.h\"\n\nint calc(int v)\n{\n  return v;\n}\nint Calc;\n");

    ASSERT_TRUE(InitDiskFiles(8));
    SetProjectListPath(p_.home() + "/PROJECTS.DB");
    const ProjectHandle h = CreateDatabase(p_.home() + "/APP");
    ASSERT_NE(h, kNoProject);
    DocumentTypeTable types;
    for (const std::string& path : {header_, util_}) {
      FileRecord r;
      r.path = path;
      const int32_t rec = AddFileRecord(h, r);
      TextLines lines(ReadFileBytes(path));
      ASSERT_TRUE(ParseAndStoreSymbols(h, rec, lines, types.Type(types.TypeForFile(path)),
                                       ParseRequest{}, GetFileStamp(path).value_or(FileStamp{}),
                                       path));
    }
    ASSERT_TRUE(CloseDatabase(h));
    SetProjectListPath("");
    ShutdownDiskFiles();
  }

  ProgramRunner p_;
  std::string util_, header_;
};

TEST_F(LookupQuery, LookupPrintsTheDefinitionsAndExitsByWhetherAnyWasFound) {
  EXPECT_EQ(p_.Run({"--batch", "-p", "APP", "--lookup", "calc"}), 0) << p_.lastStderr;
  // The prototype gives way to the definition; a lower-case name finds every spelling, later
  // lines first.
  EXPECT_EQ(p_.lastStdout,
            "Calc\tVariable\t" + util_ + "\t7\n" + "calc\tFunction\t" + util_ + "\t3\n");

  // A capitalized name finds only its own spelling.
  EXPECT_EQ(p_.Run({"--batch", "-p", "APP", "--lookup", "Calc"}), 0) << p_.lastStderr;
  EXPECT_EQ(p_.lastStdout, "Calc\tVariable\t" + util_ + "\t7\n");

  EXPECT_EQ(p_.Run({"--batch", "-p", "APP", "--lookup", "nowhere"}), 1);
  EXPECT_EQ(p_.lastStdout, "");

  EXPECT_EQ(p_.Run({"--batch", "-p", "NOSUCH", "--lookup", "calc"}), 2);
  EXPECT_NE(p_.lastStderr.find("no project named NOSUCH"), std::string::npos) << p_.lastStderr;
}

TEST_F(LookupQuery, SymbolListPrintsAHeadingAndOneLinePerSymbol) {
  EXPECT_EQ(p_.Run({"--batch", "-p", "APP", "--symbol-list"}), 0) << p_.lastStderr;
  const std::string rows = p_.lastStdout;
  size_t lines = 0;
  for (char c : rows) lines += c == '\n';
  EXPECT_EQ(lines, 4u) << rows;  // heading, calc (prototype), calc, Calc
  EXPECT_EQ(rows.rfind("Symbol  ", 0), 0u) << rows;
  EXPECT_NE(rows.find(" : src/util.c"), std::string::npos) << "paths as the project stores them";
}

}  // namespace
}  // namespace codalith::testing
