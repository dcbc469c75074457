// Substitution codes of custom commands: what each code gives, when the shell is used, and how
// values are kept from becoming command syntax.

#include "editor/command_expansion.h"

#include <gtest/gtest.h>

#include <vector>

namespace codalith {
namespace {

// Every case expands against this context. The file's folder name holds a space, so a value split
// on blanks would show up in argv. firstLine is 41, and the cases below read "-l42" for %l.
// writeSelection returns a fixed path, which is what %s yields.
ExpansionContext Context() {
  ExpansionContext c;
  c.file = "/src/my lib/util.c";
  c.fileProjectDir = "/src";
  c.projectDir = "/src";
  c.projectName = "/src/APP";
  c.openFiles = {"/src/a.c", "/src/my lib/util.c"};
  c.dirtyFiles = {"/src/my lib/util.c"};
  c.firstLine = 41;
  c.word = "calc";
  c.now = 0;
  c.writeSelection = [] { return std::optional<std::string>("/src/SELECT.OUT"); };
  return c;
}

using Args = std::vector<std::string>;

// The cases trace the codes on this context. %f stays one argument despite its space; %d and %h
// give "/src/my lib", %n "util.c", %b "util", %e ".c". %v gives nothing, so "x%vx" is "xx". "%f%o"
// gives one argument per open file. A quoted "" stays an empty argument, and the lone trailing "%"
// adds none.
TEST(CommandExpansion, DirectRunsGetOneArgumentPerWordWhateverTheValuesHold) {
  const struct {
    const char* run;
    Args argv;
  } cases[] = {
      {"cc -c %f", {"cc", "-c", "/src/my lib/util.c"}},
      {"echo %d %h %n %b %e", {"echo", "/src/my lib", "/src/my lib", "util.c", "util", ".c"}},
      {"echo %r %j %o %p x%vx", {"echo", "my lib/util.c", "/src", "APP", "/src/APP", "xx"}},
      {"echo -l%l %w %s", {"echo", "-l42", "calc", "/src/SELECT.OUT"}},
      {"echo %f%o", {"echo", "/src/a.c", "/src/my lib/util.c"}},
      {"echo x%n%m", {"echo", "xutil.c"}},
      {"echo \"two words\" \"\" %", {"echo", "two words", ""}},
      {"echo \"%f\"", {"echo", "/src/my lib/util.c"}},
  };
  for (const auto& c : cases) {
    // Each expansion takes a fresh Context(). No run here holds shell syntax, so viaShell must
    // stay false.
    const ExpandedCommand e = ExpandCommand(c.run, Context());
    ASSERT_EQ(e.status, ExpandedCommand::Status::Ok) << c.run << ": " << e.error;
    EXPECT_FALSE(e.viaShell) << c.run;
    EXPECT_EQ(e.argv, c.argv) << c.run;
  }
}

TEST(CommandExpansion, ShellSyntaxRunsThroughTheShellWithEveryValueQuoted) {
  ExpansionContext hostile = Context();
  // The file name holds ; ' $( ` and ", and the word is a command substitution. Any of them run as
  // a command would show up in the script instead of as quoted text.
  hostile.file = "/tmp/a;rm -rf ~;'$(x)`y`\".c";
  hostile.word = "$(touch M)";
  const struct {
    const char* run;
    const char* script;
  } cases[] = {
      {"sort <%f", "sort <'/tmp/a;rm -rf ~;'\\''$(x)`y`\".c'"},
      {"grep %w *.c", "grep '$(touch M)' *.c"},
      {"cat \"%f\" | wc", "cat \"/tmp/a;rm -rf ~;'\\$(x)\\`y\\`\\\".c\" | wc"},
      {"make; echo %l", "make; echo '42'"},
  };
  for (const auto& c : cases) {
    const ExpandedCommand e = ExpandCommand(c.run, hostile);
    ASSERT_EQ(e.status, ExpandedCommand::Status::Ok) << c.run << ": " << e.error;
    EXPECT_TRUE(e.viaShell) << c.run;
    EXPECT_EQ(e.argv, (Args{"/bin/sh", "-c", c.script})) << c.run;
  }
  // The quote is closed, an escaped quote is added, then the quote is reopened.
  EXPECT_EQ(ShellQuote("it's"), "'it'\\''s'");
}

TEST(CommandExpansion, ArgumentsAreAskedOnceAndErrorsRunNothing) {
  ExpansionContext c = Context();
  int asked = 0;
  // The prompt quotes the run text. The single answer "needle" fills both %1, and %2 has no word,
  // so it drops out.
  c.askArguments = [&](const std::string& prompt) -> std::optional<std::string> {
    ++asked;
    EXPECT_EQ(prompt, "Arguments for \"grep %1 %2 %1\"?");
    return std::string("needle");
  };
  ExpandedCommand e = ExpandCommand("grep %1 %2 %1", c);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(e.argv, (Args{"grep", "needle", "needle"})) << "a missing word gives nothing";

  // A callback that returns no value cancels the whole command.
  c.askArguments = [](const std::string&) { return std::optional<std::string>(); };
  EXPECT_EQ(ExpandCommand("grep %1", c).status, ExpandedCommand::Status::Cancelled);

  // %% and the unknown %q are syntax errors, and an unclosed quote is a quote error. A run as long
  // as kMaxExpandedCommand plus "echo " goes over the limit; only its status is checked.
  const struct {
    std::string run;
    const char* message;
  } errors[] = {
      {"echo %%", "Syntax error in command: echo %%"},
      {"echo %q", "Syntax error in command: echo %q"},
      {"\"echo %f", "Bad quote usage in command: \"echo %f."},
      {"echo " + std::string(kMaxExpandedCommand, 'x'), nullptr},
  };
  for (const auto& err : errors) {
    e = ExpandCommand(err.run, Context());
    EXPECT_EQ(e.status, ExpandedCommand::Status::Error) << err.run;
    if (err.message) {
      EXPECT_EQ(e.error, err.message);
    }
    // An error leaves argv empty, so there is nothing to start.
    EXPECT_TRUE(e.argv.empty());
  }
  // Without a file or project their codes refuse the command: "rm -f %d/*.o" must never run
  // as "rm -f /*.o". Lists and the word may be empty.
  ExpansionContext none;
  for (const char* run : {"rm -f %d/*.o", "rm -rf %j/build", "cat %s", "wc %n"})
    EXPECT_EQ(ExpandCommand(run, none).status, ExpandedCommand::Status::Error) << run;
  // %f%o and %w on an empty context leave only "echo".
  e = ExpandCommand("echo %f%o %w", none);
  ASSERT_EQ(e.status, ExpandedCommand::Status::Ok);
  EXPECT_EQ(e.argv, (Args{"echo"}));
}

}  // namespace
}  // namespace codalith
