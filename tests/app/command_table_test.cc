/*
 * Tests the built-in command table row by row: masks, window kinds, hidden flags, handlers, names,
 * descriptions, macro signatures, and the named command-number constants. Most tests list expected
 * rows as space-separated numbers parsed by RowsOf. They then walk every row below
 * kBuiltinCommandCount, so any row a test does not list must hold the default: masks 0, General
 * kind, not hidden, empty signature. One test builds an AppFixture and drives key messages and
 * name lookups through the dispatcher.
 */
#include "app/command_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_handlers.h"
#include "base/command_context.h"
#include "base/command_numbers.h"
#include "base/key_code.h"
#include "core/app_fixture.h"
#include "core/key_message.h"

namespace codalith {
namespace {

// Reads numbers separated by whitespace until the text ends or a token is not a number. An empty
// list gives no rows.
std::vector<CommandNumber> RowsOf(const char* list) {
  std::vector<CommandNumber> rows;
  std::istringstream in(list);
  for (CommandNumber row; in >> row;) rows.push_back(row);
  return rows;
}

// Returns a std::string, so EXPECT_EQ compares the text and not the pointers.
std::string Name(CommandNumber row) {
  return CommandTableRow(row).name;
}

// Window kinds as numbers, so that a failure prints them readably.
int Kind(WindowKind kind) {
  return static_cast<int>(kind);
}

// Each group gives a disable mask, a require mask and the rows that carry exactly that pair. For
// example, row 92 must have disable 0x44 and require 0x20.
TEST(CommandTable, MasksFollowTheGroups) {
  // Every row not named here has both masks 0.
  const struct {
    uint32_t disable;
    uint32_t require;
    const char* rows;
  } groups[] = {
      {0, 0x1,
       "7 8 9 10 13 14 17 19 20 22 23 37 38 39 40 48 49 50 51 54 59 60 89 256 277 278 "
       "279 280 281 287 292 315"},
      {0, 0x3, "58 117 153 155 354"},
      {0, 0x8, "76"},
      {0, 0x800, "113 152"},
      {0x4, 0, "11 12 18 21 25 26 35 36 123 124 361 362"},
      {0x40, 0,
       "1 33 34 55 56 57 65 69 70 71 72 73 74 75 77 112 125 126 139 140 143 144 161 162 "
       "258 263 288 294 330 331 333 335 336 340 342 345 346 347 348 349 350 351 352 "
       "356 357 358 360 368 369 408 409 410 411 418"},
      {0x40, 0x1,
       "3 4 5 6 15 16 28 29 30 42 43 44 45 46 47 52 53 62 63 66 68 80 82 84 85 86 93 "
       "94 95 96 97 98 99 100 101 102 104 105 106 107 108 127 128 129 130 131 132 "
       "133 134 137 142 145 146 147 148 149 150 151 154 157 158 159 160 251 253 254 "
       "255 282 290 291 309 313 314 316 317 318 319 329 339 363 364 365 366 367 371 "
       "405"},
      {0x40, 0x3, "110"},
      {0x40, 0x8, "61 81 249 250 289 295 328 353 355 359"},
      {0x40, 0x10, "87 307"},
      {0x40, 0x100, "90 91 103 248 252 337 338 344"},
      {0x40, 0x200, "88 308"},
      {0x40, 0x800, "41 265 417"},
      {0x40, 0x2000, "311"},
      {0x40, 0x4000, "312 422"},
      {0x44, 0x20, "92"},
      {0x440, 0, "67"},
      {0x440, 0x8, "83 116 135 372"},
      {0x442, 0x8, "78 79"},
      {0x1040, 0x800, "111"},
      {0x2040, 0, "310"},
  };
  std::map<CommandNumber, std::pair<uint32_t, uint32_t>> expected;
  for (const auto& g : groups) {
    for (CommandNumber row : RowsOf(g.rows)) {
      // emplace fails when a row already has an entry, so a row listed in two groups stops the
      // test.
      ASSERT_TRUE(expected.emplace(row, std::make_pair(g.disable, g.require)).second) << row;
    }
  }
  for (CommandNumber row = 0; row < kBuiltinCommandCount; ++row) {
    const auto it = expected.find(row);
    // Rows absent from every group must have both masks 0.
    const auto want = it == expected.end() ? std::make_pair(0u, 0u) : it->second;
    EXPECT_EQ(CommandTableRow(row).disableMask, want.first) << "row " << row;
    EXPECT_EQ(CommandTableRow(row).requireMask, want.second) << "row " << row;
  }
}

// A row listed under a kind below must have that window kind, and every other non-macro row must
// be General. Only rows 32, 114 and 136 may be hidden.
TEST(CommandTable, WindowKindsAndHiddenRows) {
  std::map<CommandNumber, WindowKind> toolRows;
  const struct {
    WindowKind kind;
    const char* rows;
  } kinds[] = {
      {WindowKind::ToolWindow, "321 332 348 368"},
      {WindowKind::ProjectWindow, "346 372"},
      {WindowKind::ClipWindow, "334 335 337 338 339 340"},
      {WindowKind::SymbolWindow, "363 364 365 366 367"},
      {WindowKind::ContextWindow, "351 352 353 355 356 359"},
  };
  for (const auto& k : kinds) {
    // A row listed twice would keep its last kind.
    for (CommandNumber row : RowsOf(k.rows)) toolRows[row] = k.kind;
  }
  const std::set<CommandNumber> hiddenBaseRows = {32, 114, 136};

  int macroRows = 0;
  for (CommandNumber row = 0; row < kBuiltinCommandCount; ++row) {
    const CommandRow& r = CommandTableRow(row);
    // Macro rows must all be hidden and have no masks. Their signatures may use only the letters
    // i, s and v.
    if (r.windowKind == WindowKind::MacroFunction) {
      ++macroRows;
      EXPECT_TRUE(r.hidden) << "row " << row;
      EXPECT_EQ(r.disableMask | r.requireMask, 0u) << "row " << row;
      EXPECT_EQ(std::string(r.signature).find_first_not_of("isv"), std::string::npos)
          << "row " << row;
      continue;
    }
    const auto it = toolRows.find(row);
    EXPECT_EQ(Kind(r.windowKind), Kind(it == toolRows.end() ? WindowKind::General : it->second))
        << "row " << row;
    EXPECT_EQ(r.hidden, hiddenBaseRows.count(row) == 1) << "row " << row;
    EXPECT_STREQ(r.signature, "") << "row " << row;
  }
  // The count pins the number of macro rows, so an added or lost row fails here even when every
  // other check passes.
  EXPECT_EQ(macroRows, 158);
}

// Rows 285 and 286 share one handler, as do 32 and 136. Each row is compared against the handler
// function's address.
TEST(CommandTable, HandlersPresentNow) {
  const struct {
    CommandNumber row;
    CommandHandler handler;
  } cases[] = {
      {24, HandleExit},
      {141, HandleExitAndSuspend},
      {285, HandleEndPlatformSession},
      {286, HandleEndPlatformSession},
      {370, HandleNotImplemented},
      {48, HandleNotImplemented},
      {49, HandleNotImplemented},
      {161, HandleNotImplemented},
      {162, HandleNotImplemented},
      {249, HandleNotImplemented},
      {368, HandleNotImplemented},
      {32, HandleRunByName},
      {136, HandleRunByName},
  };
  for (const auto& c : cases) EXPECT_EQ(CommandTableRow(c.row).handler, c.handler) << c.row;

  // These rows never get a handler: the key layer or the tool windows act on them.
  for (CommandNumber row : RowsOf("0 2 27 31 320 321 348")) {
    EXPECT_EQ(CommandTableRow(row).handler, nullptr) << row;
  }
}

// A command whose feature is not built yet says so, whether its key is pressed or it is run by
// name; its name resolves like any other command's, so no user command is made for it.
TEST(CommandTable, CommandsWithoutTheirFeatureSaySo) {
  testing::AppFixture fx;
  // The dispatcher is told the context is a file with several windows open.
  testing::TestHooksOf(fx.app).contextFlags = [](App&) {
    return kContextFile | kContextSeveralWindows;
  };
  const struct {
    uint32_t key;
    const char* name;
  } cases[] = {
      {kKeyAlt | kKeyFunction | (kVkF1 + 6), "Alt+F7"},
      {kKeyAlt | kKeyFunction | (kVkF1 + 7), "Alt+F8"},
  };
  for (const auto& c : cases) {
    // Cleared per key, so each press must yield exactly the one "not implemented" line.
    fx.frontend.lines.clear();
    EXPECT_TRUE(HandleKeyMessage(fx.app, c.key, kNoWindow)) << c.name;
    EXPECT_EQ(fx.frontend.lines, std::vector<std::string>{"info: Command not implemented."})
        << c.name;
  }
  EXPECT_EQ(fx.app.dispatcher.CommandFromName("Go Back"), kCmdGoBack);
  // The lower-case "print" resolves too, so lookups ignore case. After these lookups the user
  // command table must still have no slots.
  EXPECT_EQ(fx.app.dispatcher.CommandFromName("print"), kCmdPrint);
  EXPECT_EQ(fx.app.dispatcher.userCommands.SlotCount(), 0u);
}

TEST(CommandTable, NamesAndDescriptions) {
  const struct {
    CommandNumber row;
    const char* name;
  } names[] = {
      {1, "Open Last"},
      {2, "Cancel"},
      {24, "Exit"},
      {30, "Cut Line Right"},
      {33, "Help..."},
      {57, "Open..."},
      {64, "About Codalith..."},
      {86, "Jump To Definition"},
      {92, "Paste"},
      {118, "Activate File Menu"},
      {127, "Cut Selection or Paste"},
      {133, "Select Function or Symbol"},
      {140, "Apply Result Edits"},
      {141, "Exit and Suspend"},
      {160, "Beginning Of Selection"},
      {248, "Duplicate"},
      {277, "Search Forward for Selection"},
      {285, "Exit Windows"},
      {295, "Look Up References..."},
      {321, "Hide"},
      {342, "Open Files..."},
      {345, "Change the SDK Help File"},
      {346, "Open"},
      {347, "Project-Wide Rename..."},
      {352, "Jump To Definition"},
      {359, "Project-Wide Rename"},
      {368, "Search List..."},
      {370, "Unimplemented Command"},
      {372, "Quick Remove Project File..."},
      {405, "Go To Previous Link"},
      {411, "Complete Symbol"},
      {418, "Create Command List"},
  };
  for (const auto& n : names) EXPECT_EQ(Name(n.row), n.name) << n.row;
  // Rows with an empty name are not offered by name. The description loop below skips them too.
  for (CommandNumber row : RowsOf("0 31 32 48 49 114 135 136 138 161 162 249")) {
    EXPECT_EQ(Name(row), "") << row;
  }

  EXPECT_STREQ(CommandTableRow(32).description, "Custom Command or Editor Macro.");
  EXPECT_STREQ(CommandTableRow(114).description, "Views a file in a window.");
  EXPECT_STREQ(CommandTableRow(136).description, "Runs a command or macro.");
  EXPECT_STREQ(CommandTableRow(370).description,
               "Undefined command; possibly from a newer configuration file.");

  // Every named command that is not a macro row has a one-line description ending in '.'.
  for (CommandNumber row = 0; row < kBuiltinCommandCount; ++row) {
    const CommandRow& r = CommandTableRow(row);
    if (r.windowKind == WindowKind::MacroFunction || Name(row).empty()) continue;
    const std::string description = r.description;
    EXPECT_TRUE(!description.empty() && description.back() == '.' &&
                description.find('\n') == std::string::npos)
        << "row " << row << ": " << description;
  }
}

// Resolving a name compares kind-0 names without trailing dots and ignoring case, first match
// winning; two such rows with the same name would make the second unreachable.
TEST(CommandTable, GeneralNamesAreUnique) {
  std::map<std::string, CommandNumber> seen;
  for (CommandNumber row = 0; row < kBuiltinCommandCount; ++row) {
    const CommandRow& r = CommandTableRow(row);
    std::string key = r.name;
    if (r.windowKind != WindowKind::General || key.empty()) continue;
    while (!key.empty() && key.back() == '.') key.pop_back();
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto [it, inserted] = seen.emplace(key, row);
    EXPECT_TRUE(inserted) << r.name << " at rows " << it->second << " and " << row;
  }
  // The repeated names belong to rows of particular windows, not to general rows.
  EXPECT_EQ(Kind(CommandTableRow(352).windowKind), Kind(WindowKind::ContextWindow));
  EXPECT_EQ(Kind(CommandTableRow(339).windowKind), Kind(WindowKind::ClipWindow));
  // Row 53's name is row 339's plus "...". They differ only by dots and share no kind, so both
  // stay reachable.
  EXPECT_EQ(Name(339) + "...", Name(53));
}

// Alias functions and the operators the interpreter compiles to must keep these exact row numbers,
// and every such row must be a macro row.
TEST(CommandTable, MacroRowsPinnedByNumber) {
  const struct {
    CommandNumber row;
    const char* name;
  } pinned[] = {
      // The alias list.
      {267, "STRTRUNC"},
      {268, "STRMID"},
      {271, "GETCURSYMBOL"},
      {272, "GETSYMBOLLINE"},
      {304, "ASCIIFROMCHAR"},
      {195, "NEWBUF"},
      {201, "OPENBUF"},
      {202, "CLOSEBUF"},
      {203, "SAVEBUF"},
      {204, "SAVEBUFAS"},
      {205, "SETCURRENTBUF"},
      {218, "GETCURRENTBUF"},
      {206, "GETBUFLINE"},
      {207, "PUTBUFLINE"},
      {208, "INSBUFLINE"},
      {209, "APPENDBUFLINE"},
      {210, "DELBUFLINE"},
      {211, "CUTBUFLINE"},
      {214, "GETBUFLINECOUNT"},
      {215, "GETBUFLINELENGTH"},
      {259, "GETBUFNAME"},
      {262, "SETBUFSELTEXT"},
      {275, "SETBUFINS"},
      {244, "GETBUFLNCUR"},
      {245, "GETBUFSELTEXT"},
      {200, "GETBUFHANDLE"},
      {301, "ISCTRLKEYDOWN"},
      {302, "ISALTKEYDOWN"},
      {227, "NEWWND"},
      {228, "CLOSEWND"},
      {229, "GETWNDHANDLE"},
      {230, "GETCURRENTWND"},
      {231, "SETCURRENTWND"},
      {322, "GETWNDSELLNFIRST"},
      {323, "GETWNDSELLNLAST"},
      {324, "GETWNDSELICHFIRST"},
      {325, "GETWNDSELICHLIM"},
      // The operators the interpreter compiles to.
      {170, "CAT"},
      {171, "+"},
      {172, "-"},
      {173, "*"},
      {174, "/"},
      {185, "=="},
      {186, "!="},
      {187, ">"},
      {188, "<"},
      {189, "<="},
      {190, ">="},
      {191, "&&"},
      {192, "||"},
      {193, "!"},
  };
  for (const auto& p : pinned) {
    EXPECT_EQ(Name(p.row), p.name) << p.row;
    EXPECT_EQ(Kind(CommandTableRow(p.row).windowKind), Kind(WindowKind::MacroFunction)) << p.row;
  }

  // The interpreter's own rows: named, unreachable from source text, and taking the operands
  // that the compiler puts before them.
  const struct {
    CommandNumber row;
    size_t arguments;
  } internal[] = {{169, 2}, {266, 3}, {217, 3}, {182, 1}, {167, 2}, {216, 2}};
  for (const auto& i : internal) {
    const CommandRow& r = CommandTableRow(i.row);
    EXPECT_EQ(Kind(r.windowKind), Kind(WindowKind::MacroFunction)) << i.row;
    EXPECT_FALSE(Name(i.row).empty()) << i.row;
    // A first character that is not a letter keeps these rows from being written in source. The
    // signature length equals the number of operands the compiler pushes before them.
    EXPECT_FALSE(std::isalpha(static_cast<unsigned char>(r.name[0]))) << i.row;
    EXPECT_EQ(std::string(r.signature).size(), i.arguments) << i.row;
  }

  // Rows without an action.
  for (CommandNumber row : RowsOf("240 242")) {
    EXPECT_EQ(Name(row), "") << row;
    EXPECT_EQ(Kind(CommandTableRow(row).windowKind), Kind(WindowKind::MacroFunction)) << row;
  }
}

// Each entry is NAME:signature, and an entry ending in a colon such as "ELSE:" means no arguments.
// ASSERT_EQ on the count makes a missing or repeated name stop the test before its signature is
// read.
TEST(CommandTable, EveryMacroFunctionOnceWithItsSignature) {
  // NAME:signature for every keyword and function of the macro language.
  const char* const functions =
      "MACRO:s RETURN:s CAT:ss INC:v DEC:v IF:s WHILE:s ELSE: ENDIF: WEND: STOP: END: BREAK: "
      "CONTINUE: ==:ss !=:ss <:ii >:ii <=:ii >=:ii +:ii -:ii *:ii /:ii &&:ii ||:ii !:i "
      "MSG:s STARTMSG:s ENDMSG: ASK:s BEEP: GETKEY: GETCHAR: CHARFROMKEY:i FUNCFROMKEY:i "
      "ISCTRLKEYDOWN:i ISALTKEYDOWN:i ISSHIFTKEYDOWN:i ISFUNCKEY:i "
      "STRLEN:s STRTRUNC:si STRMID:sii TOUPPER:s TOLOWER:s ISUPPER:s ISLOWER:s "
      "ASCIIFROMCHAR:s CHARFROMASCII:i ISNUMBER:s GETENV:s PUTENV:ss GETREG:s SETREG:ss "
      "DELREG:s RUNCMD:s ISCMDENABLED:s LOADSEARCHPATTERN:siii ICACHE:i "
      "NEWBUF:s OPENBUF:s OPENMISCFILE:s GETBUFHANDLE:s GETCURRENTBUF: CLOSEBUF:i SAVEBUF:i "
      "SAVEBUFAS:is SETCURRENTBUF:i GETBUFNAME:i ISBUFDIRTY:i CLEARBUF:i GETBUFLINECOUNT:i "
      "GETBUFLINE:ii GETBUFLINELENGTH:ii PUTBUFLINE:iis INSBUFLINE:iis APPENDBUFLINE:is "
      "DELBUFLINE:ii CUTBUFLINE:ii COPYBUFLINE:ii PASTEBUFLINE:ii GETBUFLNCUR:i "
      "GETBUFSELTEXT:i SETBUFSELTEXT:is SETBUFINS:iii NEWWND:i GETBUFSYMCOUNT:i "
      "GETBUFSYMNAME:ii GETBUFSYMLOCATION:ii GETSYMBOLLOCATIONFROMLN:ii SEARCHINBUF:isiiiii "
      "SEARCHFORREFS:isi GETSOURCELINK:ii SETSOURCELINK:iisi MAKECLIPBUF:ii "
      "GETCURRENTWND: SETCURRENTWND:i GETNEXTWND:i GETWNDBUF:i CLOSEWND:i MAXIMIZEWND:i "
      "MINIMIZEWND:i RESTOREWND:i TOGGLEWNDMAX:i ISWNDMAX:i ISWNDMIN:i ISWNDRESTORED:i "
      "SCROLLWNDTOLINE:ii SCROLLWNDVERT:ii SCROLLWNDHORIZ:ii GETWNDVERTSCROLL:i "
      "GETWNDHORIZSCROLL:i GETWNDLINECOUNT:i GETWNDSELLNFIRST:i GETWNDSELLNLAST:i "
      "GETWNDSELICHFIRST:i GETWNDSELICHLIM:i GETWNDSEL:i SETWNDSEL:is GETWNDHANDLE: "
      "GETCURSYMBOL: GETSYMBOLLINE:s GETSYMBOLLOCATION:s GETSYMBOLLOCATIONEX:siiii "
      "JUMPTOLOCATION:s JUMPTOSYMBOLDEF:s "
      "GETCURRENTPROJ: OPENPROJ:s NEWPROJ:s CLOSEPROJ:i DELETEPROJ:s GETPROJNAME:i "
      "GETPROJDIR:i GETPROJFILECOUNT:i GETPROJFILENAME:ii GETPROJSYMCOUNT:i GETPROJSYMNAME:ii "
      "GETPROJSYMLOCATION:ii ADDFILETOPROJ:is REMOVEFILEFROMPROJ:is SYNCPROJ:i SYNCPROJEX:iiii";

  // A multimap keeps rows that share a name apart, so the count check can detect duplicates.
  std::multimap<std::string, CommandNumber> macroRows;
  for (CommandNumber row = 0; row < kBuiltinCommandCount; ++row) {
    if (CommandTableRow(row).windowKind == WindowKind::MacroFunction) {
      macroRows.emplace(Name(row), row);
    }
  }
  std::istringstream in(functions);
  for (std::string entry; in >> entry;) {
    // Splitting at the last colon leaves names such as "==" whole and yields an empty signature
    // for "ELSE:".
    const size_t colon = entry.rfind(':');
    const std::string name = entry.substr(0, colon);
    const std::string signature = entry.substr(colon + 1);
    ASSERT_EQ(macroRows.count(name), 1u) << name;
    EXPECT_EQ(CommandTableRow(macroRows.find(name)->second).signature, signature) << name;
  }
}

TEST(CommandTable, NamedNumbersMatchTheirRows) {
  const struct {
    CommandNumber number;
    const char* name;
  } cases[] = {
      {kCmdOpenLast, "Open Last"},
      {kCmdCancel, "Cancel"},
      {kCmdExit, "Exit"},
      {kCmdExitAndSuspend, "Exit and Suspend"},
      {kCmdUnimplemented, "Unimplemented Command"},
      {kCmdOpen, "Open..."},
      {kCmdOpenFiles, "Open Files..."},
      {kCmdProjectWindowOpen, "Open"},
      {kCmdJumpToDefinition, "Jump To Definition"},
      {kCmdContextJumpToDefinition, "Jump To Definition"},
      {kCmdPasteFromClip, "Paste From Clip..."},
      {kCmdClipWindowPasteFromClip, "Paste From Clip"},
      {kCmdHelpMode, "Help Mode"},
      {kCmdStopRecording, "Stop Recording"},
      {kCmdSdkHelp, "SDK Help..."},
      {kCmdChangeTheSdkHelpFile, "Change the SDK Help File"},
      {kCmdCreateCommandList, "Create Command List"},
      {kCmdMacroConcat, "CAT"},
      {kCmdMacroNot, "!"},
      {kCmdMacroIf, "IF"},
  };
  // kCmdJumpToDefinition and kCmdContextJumpToDefinition both name "Jump To Definition". The
  // window-kind checks elsewhere tell those rows apart.
  for (const auto& c : cases) EXPECT_EQ(Name(c.number), c.name) << c.number;
  // These three bases are rows 32, 114 and 136, the only hidden non-macro rows checked earlier.
  EXPECT_EQ(kCmdUserCommandBase, 32u);
  EXPECT_EQ(kCmdOpenFileBase, 114u);
  EXPECT_EQ(kCmdRunByName, 136u);
}

}  // namespace
}  // namespace codalith
