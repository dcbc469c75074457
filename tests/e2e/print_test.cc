// Printing a file to a PDF as a user would: the page setup chosen in its dialog and saved with
// the configuration, then `--print FILE --pdf OUT.pdf` without a window, read back with
// pdftotext.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "e2e/program_runner.h"
#include "test_support.h"

namespace codalith::testing {
namespace {

// The output of a shell command (the PDF tools), or nullopt when it could not run.
std::optional<std::string> CommandOutput(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  if (pclose(pipe) != 0) return std::nullopt;
  return out;
}

TEST(Printing, TwoColumnsWithHeadersFromTheSavedPageSetup) {
  if (!CommandOutput("command -v pdftotext pdfinfo")) GTEST_SKIP() << "pdftotext is missing";
  ProgramRunner p;
  const std::string folder = p.home() + "/..";
  std::string text;
  for (int i = 1; i <= 150; ++i) text += "\tline " + std::to_string(i) + "\n";
  WriteFileBytes(folder + "/lines.c", text);
  const std::string cf = folder + "/print.cf", pdf = folder + "/lines.pdf";
  WriteFileBytes(folder + "/answers",
                 "dialog Page Setup\nset Columns = 2\nset Header = &F page &P\n"
                 "set Header per column = on\nset Footer = \npress OK\n"
                 "dialog Save Configuration\npress Save\nprompt " +
                     cf + "\n");
  const pid_t pid = p.Start({"--answers", folder + "/answers"});
  ASSERT_TRUE(p.WaitUntilServing()) << p.Stderr();
  EXPECT_EQ(p.Exec("[RUNCMD(Page Setup)][RUNCMD(Save Configuration)][EXIT()]"), 0);
  EXPECT_EQ(p.Wait(pid), 0) << p.Stderr();

  ASSERT_EQ(p.Run({"--batch", cf, "--print", folder + "/lines.c", "--pdf", pdf}), 0)
      << p.lastStderr;
  const std::optional<std::string> info = CommandOutput("pdfinfo '" + pdf + "'");
  ASSERT_TRUE(info);
  // 150 lines make three or four pages of a column; two columns a sheet.
  const std::size_t pages = info->find("Pages:");
  ASSERT_NE(pages, std::string::npos) << *info;
  EXPECT_EQ(std::stoi(info->substr(pages + 6)), 2) << *info;
  const std::optional<std::string> layout = CommandOutput("pdftotext -layout '" + pdf + "' -");
  ASSERT_TRUE(layout);
  // The first sheet: the two columns' headers side by side, the first lines beside the lines
  // that follow the first column's last.
  const std::string first = layout->substr(0, layout->find('\f'));
  const std::size_t header = first.find("lines.c page 1");
  ASSERT_NE(header, std::string::npos) << first;
  const std::string headerLine = first.substr(header, first.find('\n', header) - header);
  EXPECT_NE(headerLine.find("lines.c page 2"), std::string::npos) << headerLine;
  EXPECT_NE(first.find("line 1 "), std::string::npos) << first;
  EXPECT_EQ(layout->find("Page 1"), std::string::npos) << "the footer was emptied";
}

TEST(Printing, PrintWithoutAPrinterSaysSo) {
  ProgramRunner p;
  const std::string file = p.home() + "/../one.c";
  WriteFileBytes(file, "int one;\n");
  const pid_t pid = p.Start({file});
  ASSERT_TRUE(p.WaitUntilServing()) << p.Stderr();
  p.Exec("[PRINT()]");
  EXPECT_EQ(p.Exec("[EXIT()]"), 0);
  EXPECT_EQ(p.Wait(pid), 0);
  EXPECT_NE(p.Stderr().find("error: Cannot print. There is no default printer selected."),
            std::string::npos)
      << p.Stderr();
}

}  // namespace
}  // namespace codalith::testing
