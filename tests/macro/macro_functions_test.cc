// The built-in functions, group by group: a table of (macro source, value of r or error).

#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "macro/macro_fixture.h"

namespace codalith {
namespace {

// One row of a function table: a macro source and either the value r must hold or, when fails is
// true, the "Macro Error" message the run must show; rows that give only two fields are expected
// to succeed.
struct FunctionCase {
  const char* source;
  const char* expected;  // the value of r, or the error message when `fails`
  bool fails = false;
};

class MacroFunctions : public MacroTest {
 protected:
  // Runs every row as its own source through RunSource and checks only what the row's fails flag
  // asks for: a passing row is never checked for an error box, and a failing row is never checked
  // for r.
  void Check(std::initializer_list<FunctionCase> cases) {
    for (const FunctionCase& c : cases) {
      SCOPED_TRACE(c.source);
      const bool ran = RunSource(c.source);
      if (c.fails) {
        EXPECT_FALSE(ran);
        EXPECT_EQ(MacroError(), c.expected);
      } else {
        // Streams the last error message, so a row that stops early shows why it stopped.
        EXPECT_TRUE(ran) << MacroError();
        EXPECT_EQ(Var(), c.expected);
      }
    }
  }
};

// STRTRUNC keeps the first n characters and fails unless n is below the length, so 2 on "abc"
// gives "ab" but 3 fails. STRMID takes start up to but not including end, so 1, 3 on "abcdef"
// gives "bc"; a start equal to the length or an end past it fails. ISNUMBER gives 1 for " 42" and
// "\t7" but 0 for "-42" and for the empty string.
TEST_F(MacroFunctions, Strings) {
  Check(
      {FunctionCase{"r = STRLEN(\"hello\")", "5"}, FunctionCase{"r = STRTRUNC(\"abc\", 2)", "ab"},
       FunctionCase{"r = STRTRUNC(\"abc\", 3)", "subscript out of bounds", true},
       FunctionCase{"r = STRTRUNC(\"abc\", \"-1\")", "subscript out of bounds", true},
       FunctionCase{"r = STRMID(\"abcdef\", 1, 3)", "bc"},
       FunctionCase{"r = STRMID(\"abcdef\", 4, 2)", ""},  // an end before the start
       FunctionCase{"r = STRMID(\"abc\", 3, 3)", "subscript out of bounds", true},
       FunctionCase{"r = STRMID(\"abc\", 0, 4)", "subscript out of bounds", true},
       FunctionCase{"r = STR_MID(\"abcdef\" 2 4)", "cd"},
       FunctionCase{"r = TOUPPER(\"aBc1\") # TOLOWER(\"XyZ\")", "ABC1xyz"},
       FunctionCase{"r = ISUPPER(\"Ab\") # ISLOWER(\"Ab\") # ISLOWER(\"b\")", "101"},
       FunctionCase{"r = ISUPPER(\"\")", "subscript out of bounds", true},
       FunctionCase{"r = ASCIIFROMCHAR(\"A\") # \"/\" # ASCII(\"a\")", "65/97"},
       FunctionCase{"r = ASCIIFROMCHAR(\"\")", "subscript out of bounds", true},
       FunctionCase{"r = CHARFROMASCII(66)", "B"},
       FunctionCase{
           "r = ISNUMBER(\" 42\") # ISNUMBER(\"-42\") # ISNUMBER(\"\") # ISNUMBER(\"\t7\")",
           "1001"},
       FunctionCase{"PUTENV(\"CODALITH_MACRO_TEST=on\" \"\")\nr = GETENV(\"CODALITH_MACRO_TEST\")",
                    "on"}});
}

// The 1011 result reads ISCTRLKEYDOWN 1, ISALTKEYDOWN 0, ISSHIFTKEYDOWN 1 and ISFUNCKEY 1;
// FUNCFROMKEY gives 0 for a plain letter code such as 65.
TEST_F(MacroFunctions, Keys) {
  Check({FunctionCase{"r = CHARFROMKEY(65)", "A"},
         FunctionCase{"r = FUNCFROMKEY(4209) # FUNCFROMKEY(65)", "20"},  // 0x1071: F2
         FunctionCase{"r = ISCTRLKEYDOWN(1089) # ISALTKEYDOWN(1089) # "
                      "ISSHIFTKEYDOWN(833) # ISFUNCKEY(4209)",
                      "1011"}});
}

TEST_F(MacroFunctions, Buffers) {
  Check(
      {FunctionCase{"b = NEWBUF(\"one\")\nINSBUFLINE(b, GETBUFLINECOUNT(b), \"z\")\n"
                    "PUTBUFLINE(b, 0, \"a\")\nn = GETBUFLINECOUNT(b)\n"
                    "r = GETBUFLINE(b, 0) # GETBUFLINE(b, n - 1) # GETBUFLINELENGTH(b, n - 1)",
                    "az1"},
       FunctionCase{"b = NEWBUF(\"two\")\nPUTBUFLINE(b, 0, \"x\")\nAPPENDBUFLINE(b, \"y\")\n"
                    "INSBUFLINE(b, 0, \"w\")\nDELBUFLINE(b, 1)\n"
                    "r = GETBUFLINE(b, 0) # GETBUFLINE(b, 1) # GETBUFLINECOUNT(b)",
                    "wy2"},
       FunctionCase{"b = NEWBUF(\"three\")\nPUTBUFLINE(b, 0, \"top\")\nAPPENDBUFLINE(b, \"end\")\n"
                    "CUTBUFLINE(b, 0)\nPASTEBUFLINE(b, 1)\nCOPYBUFLINE(b, 0)\nPASTEBUFLINE(b, 0)\n"
                    "r = GETBUFLINE(b, 0) # GETBUFLINE(b, 1) # GETBUFLINE(b, 2)",
                    "endendtop"},
       FunctionCase{"b = NEWBUF(\"four\")\nr = GETBUFLINE(b, GETBUFLINECOUNT(b))",
                    "buffer line number out of range", true},
       FunctionCase{"b = NEWBUF(\"five\")\nINSBUFLINE(b, GETBUFLINECOUNT(b) + 1, \"x\")",
                    "buffer line number out of range", true},
       FunctionCase{"r = GETBUFLINE(0, 0)", "invalid buffer handle", true},
       FunctionCase{"r = GETBUFNAME(42)", "invalid buffer handle", true},
       FunctionCase{"b = NEWBUF(\"six\")\nr = ISBUFDIRTY(b) # GETBUFHANDLE(\"six\") - b", "00"},
       FunctionCase{"b = NEWBUF(\"seven\")\nr = GETBUFLNCUR(b)", "invalid buffer handle", true},
       FunctionCase{
           "b = NEWBUF(\"eight\")\nPUTBUFLINE(b, 0, \"say hello, world\")\n"
           "APPENDBUFLINE(b, \"Hello again\")\n"
           "s = SEARCHINBUF(b, \"HELLO\", 0, 5, 0, 0, 0)\nr = s.lnFirst # s.ichFirst\n"
           "t = SEARCHINBUF(b, \"w[a-z]+\", 0, 0, 1, 1, 0)\nr = r # t.ichFirst # t.ichLim\n"
           "r = r # \"/\" # SEARCHINBUF(b, \"nothing\", 0, 0, 1, 0, 0)",
           "101116/"},
       FunctionCase{"b = NEWBUF(\"links\")\nAPPENDBUFLINE(b, \"x\")\n"
                    "r = SETSOURCELINK(b, 1, \"/src/t.c\", 41) # GETSOURCELINK(b, 1) # \"/\" # "
                    "GETSOURCELINK(b, 0)",
                    "1File=\"/src/t.c\";ln=\"41\"/"}});
}

// The first row makes twelve buffers in one run, and r stays 1 only while every NEWBUF handle is
// nonzero. The second row shows an unclosed bracket in a regular-expression search failing the run
// rather than finding nothing.
TEST_F(MacroFunctions, ABadPatternIsAnError) {
  Check({FunctionCase{"i = 0 r = 1\nwhile i < 12 { r = r && NEWBUF(\"n\" # i)  i = i + 1 }", "1"},
         FunctionCase{"b = NEWBUF(\"nine\")\nr = SEARCHINBUF(b, \"[abc\", 0, 0, 1, 1, 0)",
                      "invalid regular expression", true}});
}

// With no project or window set up, GETCURRENTPROJ and GETCURRENTWND give 0, and the functions
// that take a handle reject 1 and 3.
TEST_F(MacroFunctions, Unbuilt) {
  Check({FunctionCase{"r = GETPROJNAME(1)", "invalid project handle", true},
         FunctionCase{"r = GETCURRENTPROJ()", "0"}, FunctionCase{"r = GETCURRENTWND()", "0"},
         FunctionCase{"r = GETWNDSEL(3)", "invalid window handle", true}});
}

// A command word with no action ends the run at its line, so r keeps the 1 set on the line before.
// The failure is reported through an info line, not a "Macro Error" box.
TEST_F(MacroTest, RowsWithoutAnActionSaySoAndEndTheMacro) {
  EXPECT_FALSE(RunSource("r = 1\nGETWNDHANDLE\nr = 2"));
  EXPECT_EQ(Var(), "1");
  EXPECT_EQ(frontend().lines.back(), "info: Macro procedure not implemented.");
  EXPECT_TRUE(MacroError().empty());
}

TEST_F(MacroTest, WindowSelectionsAsRecords) {
  DocumentWindow* w = Open("abcdef\nghi\n", "sel.txt");
  Sel(w, 0, 1, 0, 4);
  ASSERT_TRUE(
      RunSource("w = GETCURRENTWND()\nr = GETWNDSEL(w)\n"
                "b = GETWNDBUF(w)\nn = GETBUFNAME(b)\n"
                "SETWNDSEL(w, \"lnFirst=\\\"0\\\";ichFirst=\\\"2\\\";lnLast=\\\"1\\\";"
                "ichLim=\\\"1\\\";fRect=\\\"0\\\"\")\n"
                "t = GETBUFSELTEXT(b) # GETBUFLNCUR(b) # GETWNDSELLNLAST(w)"))
      << MacroError();
  EXPECT_EQ(Var(),
            "lnFirst=\"0\";ichFirst=\"1\";lnLast=\"0\";ichLim=\"4\";fExtended=\"1\";fRect=\"0\"");
  EXPECT_EQ(Var("n"), w->buffer->name);
  EXPECT_EQ(Var("t"), "cdef01");
  // The new lnLast reached the window's own selection, not only the record the macro read.
  EXPECT_EQ(w->selection.range.lnLast, 1);

  // Each record is rejected with the same message: the first starts after it ends, the second has
  // no fRect field, and the third is rectangular with xLeft above xRight.
  for (const char* bad : {"lnFirst=\\\"1\\\";ichFirst=\\\"0\\\";lnLast=\\\"0\\\";ichLim=\\\"0\\\";"
                          "fRect=\\\"0\\\"",
                          "lnFirst=\\\"0\\\";ichFirst=\\\"0\\\";lnLast=\\\"0\\\";ichLim=\\\"0\\\"",
                          "lnFirst=\\\"0\\\";ichFirst=\\\"0\\\";lnLast=\\\"0\\\";ichLim=\\\"2\\\";"
                          "fRect=\\\"1\\\";xLeft=\\\"9\\\";xRight=\\\"5\\\""}) {
    // Each bad record is tried in a run of its own, so each message belongs to that record.
    EXPECT_FALSE(RunSource(std::string("SETWNDSEL(GETCURRENTWND(), \"") + bad + "\")")) << bad;
    EXPECT_EQ(MacroError(), "bad Selection record values") << bad;
  }
}

TEST_F(MacroTest, WindowStates) {
  DocumentWindow* w = Open("text\n", "states.txt");
  ASSERT_TRUE(
      RunSource("w = GETCURRENTWND()\n"
                "r = ISWNDMAX(w) # ISWNDMIN(w) # ISWNDRESTORED(w)\n"
                "MINIMIZEWND(w)  r = r # ISWNDMIN(w)\n"
                "RESTOREWND(w)  r = r # ISWNDRESTORED(w)\n"
                "TOGGLEWNDMAX(w)  r = r # ISWNDMAX(w)\n"
                "TOGGLEWNDMAX(w)  r = r # ISWNDRESTORED(w)\n"
                "MAXIMIZEWND(w)  r = r # ISWNDMAX(w)"))
      << MacroError();
  // The window starts maximized, so the first three flags read 100. Each of the five later steps
  // then reports 1 for the state it just set, giving 10011111, and the last call leaves the window
  // Maximized.
  EXPECT_EQ(Var(), "10011111");
  EXPECT_EQ(w->show, WindowShow::Maximized);
}

TEST_F(MacroTest, BufferSymbolsAndTheSymbolAtTheCursor) {
  DocumentWindow* w =
      Open("macro First() {\n  x = 1\n}\nmacro Second(a) {\n  return a\n}\n", "syms.em");
  Caret(w, 4, 0);
  ASSERT_TRUE(
      RunSource("b = GETCURRENTBUF()\nr = GETBUFSYMCOUNT(b) # GETBUFSYMNAME(b, 1)\n"
                "s = GETCURSYMBOL()\nq = GETSYMBOLLOCATIONFROMLN(b, 1)\nf = q.Symbol\n"
                "t = q.Type # q.lnLim"))
      << MacroError();
  EXPECT_EQ(Var(), "2Second");
  EXPECT_EQ(Var("s"), "Second");
  EXPECT_EQ(Var("f"), "First");
  EXPECT_EQ(Var("t"), "Editor Macro3");
  // Index 2 equals the count of two symbols and fails.
  EXPECT_FALSE(RunSource("r = GETBUFSYMNAME(GETCURRENTBUF(), 2)"));
  EXPECT_EQ(MacroError(), "project symbol index out of range");
}

}  // namespace
}  // namespace codalith
