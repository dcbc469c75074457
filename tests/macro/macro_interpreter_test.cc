// The interpreter: values and expressions, every statement form, control flow, calls, and
// the errors with their positions.

#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "macro/macro_fixture.h"

namespace codalith {
namespace {

// A row for EXPECT_VALUES: a source that must run to its end, and the value r must then hold.
struct ValueCase {
  const char* source;
  const char* expected;  // the value of r
};

// Runs each case and compares the value it leaves in r.
#define EXPECT_VALUES(...)                                                   \
  for (const ValueCase& c : std::initializer_list<ValueCase>{__VA_ARGS__}) { \
    SCOPED_TRACE(c.source);                                                  \
    EXPECT_TRUE(RunSource(c.source)) << MacroError();                        \
    EXPECT_EQ(Var(), c.expected);                                            \
  }

// Integers are 32 bits and wrap, so "2147483647" + 1 gives -2147483648 and 65536 * 65536 gives 0.
// Division truncates toward zero, so "-7" / 2 is -3. The == operator compares text, so "010" == 10
// is 0, while < reads numbers, so "010" < 11 is 1. Because # binds last, "a" # 1 + 2 gives a3.
TEST_F(MacroTest, Expressions) {
  // Reading s[3] of "abc" gives the empty string, and an indexed write stores one character, so
  // s[0] = "xyz" gives xbc. Field names match regardless of case, so q.b finds B. A new field is
  // appended and an existing one is replaced in place. Through inc, inc by quoted name and dec, i
  // goes 4, 5, 6, 5.
  EXPECT_VALUES(
      // arithmetic and precedence, truncating division, wrapping instead of overflow
      ValueCase{"r = 1 + 2 * 3", "7"}, ValueCase{"r = (1 + 2) * 3", "9"},
      ValueCase{"r = 7 / 2", "3"}, ValueCase{"r = \"-7\" / 2", "-3"},
      ValueCase{"r = 10 - 4 - 3", "3"}, ValueCase{"r = \"2147483647\" + 1", "-2147483648"},
      ValueCase{"r = \"-2147483648\" / \"-1\"", "-2147483648"}, ValueCase{"r = 65536 * 65536", "0"},
      // strings read as leading numbers
      ValueCase{"r = \" 12abc\" + 1", "13"}, ValueCase{"r = \"abc\" + 1", "1"},
      // comparisons: == and != on strings, the others on integers
      ValueCase{"r = \"10\" == 10", "1"}, ValueCase{"r = \"010\" == 10", "0"},
      ValueCase{"r = \"010\" < 11", "1"}, ValueCase{"r = \"abc\" != \"ABC\"", "1"},
      ValueCase{"r = 3 >= 3 && 2 <= 1", "0"}, ValueCase{"r = 0 || 5", "1"},
      ValueCase{"r = !0", "1"}, ValueCase{"r = !!7", "1"},
      // concatenation has the lowest precedence and is cut at 255 characters
      ValueCase{"r = \"a\" # 1 + 2", "a3"}, ValueCase{"r = CAT(\"x\" \"y\")", "xy"},
      // literals: escapes, variables, @@, and commas as blanks
      ValueCase{"y = 5\nr = \"a@y@b\"", "a5b"}, ValueCase{"r = \"a@@b\"", "a@b"},
      ValueCase{"r = \"a\\tb\\\"c\"", "a\tb\"c"}, ValueCase{"r = STRMID(\"abcdef\", 1, 3)", "bc"},
      ValueCase{"r = STRMID(\"abcdef\" 1 3)", "bc"},
      // indexes and records
      ValueCase{"s = \"abc\"\nr = s[1]", "b"}, ValueCase{"s = \"abc\"\nr = s[3]", ""},
      ValueCase{"s = \"abc\"\ns[0] = \"xyz\"\nr = s", "xbc"},
      ValueCase{"q = \"a=\\\"1\\\";B=\\\"2\\\"\"\nr = q.b", "2"},
      ValueCase{"q = \"\"\nq.lnFirst = 4\nq.ln = \"x\"\nq.lnFirst = 5\nr = q",
                "lnFirst=\"5\";ln=\"x\""},
      // variables: a word that is not a variable stays as written
      ValueCase{"r = hello", "hello"}, ValueCase{"i = 4\ninc(i)\ninc(\"i\")\ndec i\nr = i", "5"});
}

// Truth follows the text: "0" is false like 0, but the empty string is true. In the dangling-else
// row the outer IF is false, so nothing sets r; the word r stays as written, giving r!. The IF 0
// WHILE row shows the ELSE pairing across the whole WHILE statement. A WHILE without braces
// repeats only the next statement.
TEST_F(MacroTest, ControlFlow) {
  // CONTINUE skips the even values of i, summing 1 + 3 + 5 = 9. STOP ends the run as a success
  // with r still 1, and ENDIF and WEND are passed over. A stray } closes the outermost block and
  // ends the run before r = 2.
  EXPECT_VALUES(
      ValueCase{"r = 1\nif 0 r = 2", "1"}, ValueCase{"r = 1\nif \"0\" r = 2", "1"},
      ValueCase{"r = 1\nif \"\" r = 2", "2"}, ValueCase{"if 0 r = 1\nelse r = 2", "2"},
      ValueCase{"if 1 r = 1\nelse r = 2", "1"},
      ValueCase{"if 0 { r = 1 x = 2 }\nelse { r = 3 }", "3"},
      ValueCase{"if 0 if 1 r = 1\nelse r = 2\nr = r # \"!\"", "r!"},  // the ELSE is the inner IF's
      ValueCase{"r = 0\nif 0 while 1 { r = 9 }\nelse r = 4", "4"},
      ValueCase{"i = 0 r = 0\nwhile i < 10 { i = i + 1 r = r + i }", "55"},
      ValueCase{
          "i = 0 r = \"\"\nwhile (i < 3) {\n  j = 0\n  while j < 2 { r = r # i # j  j = j + 1 }\n"
          "  i = i + 1\n}",
          "000110112021"},
      ValueCase{"i = 0\nwhile 1 { i = i + 1  if i == 4 break }\nr = i", "4"},
      ValueCase{"i = 0 r = 0\nwhile i < 6 { i = i + 1  if i / 2 * 2 == i continue  r = r + i }",
                "9"},
      ValueCase{"i = 0 r = 0\nwhile i < 3\n  i = i + 1\nr = i", "3"},
      ValueCase{"r = 1\nstop\nr = 2", "1"}, ValueCase{"r = 1\nendif\nwend\nr = 2", "2"},
      ValueCase{"r = 1 }\nr = 2", "1"});
}

// A source that must fail, the "Macro Error" message it must show and the line that message names.
struct ErrorCase {
  const char* source;
  const char* message;
  int line;  // counted from 1
};

TEST_F(MacroTest, ErrorsStopTheRunWithTheirMessageAndLine) {
  // An unknown command is reported even behind IF 0, where it would never run. The break line is 3
  // because the two empty lines before it still count.
  const ErrorCase cases[] = {
      {"r = 1\nr = 1 / 0", "divide by zero", 2},
      {"s = \"abc\"\nr = s[4]", "subscript out of bounds", 2},
      {"s = \"abc\"\nr = s[\"-1\"]", "subscript out of bounds", 2},
      // an indexed assignment checks 0 <= i < length and never writes past the value
      {"s = \"abc\"\ns[3] = \"x\"", "subscript out of bounds", 2},
      {"s = \"abc\"\ns[100000] = \"x\"", "subscript out of bounds", 2},
      {"r = nothing[0]", "unknown variable", 1},
      {"r = \"a@nope@b\"", "unknown variable", 1},
      {"q = \"a=\\\"1\\\"\"\nr = q.b", "record field not found", 2},
      {"\n\nbreak", "no enclosing while block", 3},
      {"continue", "no enclosing while block", 1},
      {"if 0 Undefined_Name", "unknown command", 1},
      {"r = 1\nNoSuchThing 1 2", "unknown command", 2},
      {"r = (1 + 2", "unexpected end of file", 1},
      {"r = 1 +", "unexpected end of file", 1},
      {"r = \"abc", "syntax", 1},
      {"r = * 2", "syntax", 1},
      {"r = \"@x@@x@@x@\"", "unknown variable", 1},
  };
  // Each case loads a fresh buffer. MacroErrorLine reads the number after " on line " in the last
  // error box.
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_FALSE(RunSource(c.source));
    EXPECT_EQ(MacroError(), c.message);
    EXPECT_EQ(MacroErrorLine(), c.line);
  }
}

// Concatenation cuts quietly: 200 + 200 characters give 255, and adding "more" to a full string
// leaves it unchanged. A literal of 300 characters, or one whose @y@@y@ expansion reaches 400, is
// an error instead.
TEST_F(MacroTest, StringsGrowOnlyTo255Characters) {
  const std::string source =
      "s = \"" + std::string(200, 'a') + "\"\nr = s # s\nn = STRLEN(r)\nt = r # \"more\"";
  ASSERT_TRUE(RunSource(source)) << MacroError();
  EXPECT_EQ(Var("n"), "255");
  EXPECT_EQ(Var("t"), Var("r"));
  EXPECT_FALSE(RunSource("x = \"" + std::string(300, 'b') + "\""));
  EXPECT_EQ(MacroError(), "string is too large");
  EXPECT_FALSE(RunSource("y = \"" + std::string(200, 'c') + "\"\nx = \"@y@@y@\""));
  EXPECT_EQ(MacroError(), "string is too large");
}

// Add(2, 3) is 5 and Twice makes it 10. Add("x" "y") reads both strings as 0, so r is 10/0.
// Fact(10) recurses down to n <= 1 and gives 3628800, and Nothing runs as a bare statement with no
// arguments.
TEST_F(MacroTest, NamedMacrosCallEachOtherWithArgumentsAndResults) {
  const std::string file =
      "macro Main()\n"
      "{\n"
      "    r = Twice(Add(2, 3)) # \"/\" # Add(\"x\" \"y\")\n"
      "    Nothing\n"
      "    n = Fact(10)\n"
      "}\n"
      "macro Add(a, b) { return a + b }\n"
      "macro Twice(v) {\n"
      "    return v * 2\n"
      "}\n"
      "macro Nothing() { }\n"
      "macro Fact(n) {\n"
      "    if n <= 1 return 1\n"
      "    return n * Fact(n - 1)\n"
      "}\n";
  FileBuffer* b = Load(file, "calls.em");
  app().windows.Create(*b);
  ASSERT_TRUE(Interpreter().RunMacro(*b, 0, 0, MacroEntry::Named)) << MacroError();
  EXPECT_EQ(Var("r"), "10/0");
  EXPECT_EQ(Var("n"), "3628800");
  // macroRunning is cleared once the run ends.
  EXPECT_FALSE(b->macroRunning);
}

TEST_F(MacroTest, EndlessRecursionStopsWithAnError) {
  FileBuffer* b = Load("macro Down(n) {\n    Down(n + 1)\n}\n", "deep.em");
  app().windows.Create(*b);
  EXPECT_EQ(RunCommand(app(), app().dispatcher.userCommands.ForName("Down")), false);
  EXPECT_EQ(MacroError(), "macro calls nested too deeply");
  EXPECT_EQ(MacroErrorLine(), 2);
  EXPECT_FALSE(b->macroRunning);
}

TEST_F(MacroTest, RunMacroRunsFromTheCursorToTheEndOfItsBlock) {
  DocumentWindow* w = Open("macro M() {\n  r = 1\n  r = 5\n}\nr = 99\n", "cur.em");
  Caret(w, 2, 0);
  EXPECT_TRUE(RunCommand(app(), kCmdRunMacro));
  EXPECT_EQ(Var(), "5");
  EXPECT_TRUE(Errors().empty());
}

TEST_F(MacroTest, RunMacroInItsOwnFileEditsAnotherBuffer) {
  FileBuffer* target = Load("one\ntwo\n", "target.txt");
  DocumentWindow* tw = app().windows.Create(*target);
  DocumentWindow* w = Open("b = GETBUFHANDLE(\"" + target->name +
                               "\")\nPUTBUFLINE(b, 0, \"uno\")\nAPPENDBUFLINE(b, \"tres\")\n",
                           "edit.em");
  Caret(w, 0, 0);
  EXPECT_TRUE(RunCommand(app(), kCmdRunMacro)) << MacroError();
  EXPECT_TRUE(Errors().empty()) << Errors()[0];
  EXPECT_EQ(Lines(*target), (std::vector<std::string>{"uno", "two", "tres"}));
  (void)tw;
  EXPECT_FALSE(w->buffer->macroRunning);
  // No edit bracket is left open after the run, and the macro file is no longer marked running.
  EXPECT_EQ(OpenEditBrackets(), 0);
}

TEST_F(MacroTest, AMacroCannotEditTheFileItRunsFrom) {
  DocumentWindow* w = Open("b = GETCURRENTBUF()\nPUTBUFLINE(b, 0, \"gone\")\n", "self.em");
  Caret(w, 0, 0);
  // A PUTBUFLINE on the macro's own buffer fails the run, and the text stays exactly as loaded.
  EXPECT_FALSE(RunCommand(app(), kCmdRunMacro));
  EXPECT_EQ(Text(w), "b = GETCURRENTBUF()\nPUTBUFLINE(b, 0, \"gone\")\n");
}

TEST_F(MacroTest, ClosingTheBufferTheRunStartedInEndsItsBracketFirst) {
  FileBuffer* macro = Load("b = GETCURRENTBUF()\nCLOSEBUF(b)\nr = 1\n", "close.em");
  DocumentWindow* w = Open("text\n", "victim.txt");
  ASSERT_EQ(app().windows.currentBuffer(), w->buffer);
  // The macro runs from close.em while victim.txt is current, closes victim.txt and goes on to r =
  // 1. The run still succeeds and leaves no edit bracket open.
  EXPECT_TRUE(Interpreter().RunMacro(*macro, 0, 0, MacroEntry::AtCursor)) << MacroError();
  EXPECT_EQ(Var(), "1");
  EXPECT_EQ(FindFileBuffer(dir_.File("victim.txt")), nullptr);
  EXPECT_EQ(OpenEditBrackets(), 0);
}

TEST_F(MacroTest, TheCancelKeyStopsALoop) {
  int polls = 0;
  // The poll returns true on its third call. Polls staying at 3 shows that polling stops once it
  // asks to cancel; cancelling shows an info line, not an error box.
  Interpreter().SetBreakPoll([&polls] { return ++polls == 3; });
  EXPECT_FALSE(RunSource("i = 0\nwhile 1 { i = i + 1 }\n"));
  EXPECT_EQ(polls, 3);
  EXPECT_EQ(frontend().lines.back(), "info: Macro cancelled.");
  EXPECT_TRUE(MacroError().empty());
}

TEST_F(MacroTest, TheStatementCacheCanBeSwitchedOff) {
  // With the statement cache switched off, the loop still counts to 100; ICACHE(1) at the end
  // switches it back on.
  ASSERT_TRUE(RunSource("ICACHE(0)\ni = 0\nwhile i < 100 { i = i + 1 }\nr = i\nICACHE(1)"));
  EXPECT_EQ(Var(), "100");
}

}  // namespace
}  // namespace codalith
