/*
 * Checks the key-code helpers and the KeyTable: how codes are named, normalized and judged
 * typeable, how mouse actions become codes, what the two default layouts hold, and how lookups,
 * binding, moving, unbinding and resets behave. Key codes are modifier and kind flags ORed onto a
 * low key value. The KeyTable tests start from ResetKeys and then follow lookups, first keys and
 * change-listener calls through each edit, in order.
 */
#include "core/key_table.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/command_table.h"
#include "base/key_code.h"
#include "core/app_fixture.h"

namespace codalith {
namespace {

// Short aliases for the flag constants keep the case tables to one line each.
constexpr uint32_t kCtrl = kKeyCtrl, kAlt = kKeyAlt, kShift = kKeyShift;
constexpr uint32_t kKeypad = kKeyKeypad, kNav = kKeyNavigation, kFn = kKeyFunction;
constexpr uint32_t kMouse = kKeyMouse;

// Modifiers are named in the order Ctrl, Alt, Shift, then "(KeyPad) ", then the key. A modifier
// with no key gives just its prefix, as in "Alt+". For mouse codes, 0x02 is L, 0x01 R and 0x04 M,
// 0x40 marks a double click and 0x80 the select form. Keys with no name, such as Help or F13, give
// an empty string.
TEST(KeyName, NamesEveryKind) {
  const struct {
    uint32_t code;
    const char* name;
  } cases[] = {
      {'a', "a"},
      {kCtrl | ';', "Ctrl+;"},
      {kAlt | '-', "Alt+-"},  // the character, not Insert: no navigation flag
      {kAlt, "Alt+"},
      {kCtrl | kShift | '[', "Ctrl+Shift+["},
      {kCtrl | kAlt | kShift | 'N', "Ctrl+Alt+Shift+N"},
      {kCtrl | kAlt | ']', "Ctrl+Alt+]"},
      {kVkEnter, "Enter"},
      {kVkTab, "Tab"},
      {kVkBackSpace, "BackSpace"},
      {kCtrl | kVkSpace, "Ctrl+Space"},
      {kVkEscape, "Esc"},
      {kKeypad | kVkEnter, "(KeyPad) Enter"},
      {kKeypad | '*', "(KeyPad) *"},
      {kShift | kKeypad | kNav | kVkPageDown, "Shift+(KeyPad) PgDn"},
      {kNav | kVkInsert, "Ins"},
      {kNav | kVkDelete, "Del"},
      {kNav | kVkRight, "Right"},
      {kNav | kVkLeft, "Left"},
      {kNav | kVkUp, "Up"},
      {kNav | kVkDown, "Down"},
      {kNav | kVkPageUp, "PgUp"},
      {kCtrl | kNav | kVkHome, "Ctrl+Home"},
      {kNav | kVkEnd, "End"},
      {kNav | kVkHelp, ""},
      {kFn | 0x70, "F1"},
      {kShift | kFn | 0x72, "Shift+F3"},
      {kFn | 0x7B, "F12"},
      {kFn | 0x7C, ""},  // F13..F16 have no name
      {kMouse | 0x02, "L Click"},
      {kMouse | 0x01, "R Click"},
      {kMouse | 0x03, "L+R Click"},
      {kMouse | 0x04, "M Click"},
      {kMouse | 0x07, "L+M+R Click"},
      {kMouse | 0x06, ""},  // other chords add nothing
      {kCtrl | kMouse | 0x42, "Ctrl+Double L Click"},
      {kCtrl | kMouse | 0x82, "Ctrl+L Click (select)"},
      {kMouse | 0xC1, "Double R Click (select)"},
  };
  for (const auto& c : cases) EXPECT_EQ(KeyName(c.code), c.name) << std::hex << c.code;
}

// Normalizing upper-cases letters and keeps only the low 16 bits, so 0x10000 | 'b' becomes 'B'. A
// key is typeable only when it is a printable character, 0x20 through 0x7E, with at most Shift.
// Ctrl, Alt, keypad, function, navigation and mouse flags all rule typing out.
TEST(KeyCode, NormalizesAndClassifies) {
  const struct {
    uint32_t code;
    uint32_t normalized;
    bool typeable;
  } cases[] = {
      {'a', 'A', true},
      {kShift | '!', kShift | '!', true},  // Shift does not stop typing
      {kCtrl | 'a', kCtrl | 'A', false},
      {kAlt | kShift | 'n', kAlt | kShift | 'N', false},
      {kKeypad | '+', kKeypad | '+', false},
      {kFn | 0x70, kFn | 0x70, false},
      {kNav | 0x61, kNav | 0x61, false},  // navigation and function keys are not characters
      {0x10000 | 'b', 'B', true},         // only 16 bits count
      {'{', '{', true},
      {0x1F, 0x1F, false},
      {0x7F, 0x7F, false},
      {kMouse | 0x42, kMouse | 0x42, false},  // Double L Click is not the letter "B"
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NormalizeKey(c.code), c.normalized) << std::hex << c.code;
    EXPECT_EQ(IsTypeableKey(c.code), c.typeable) << std::hex << c.code;
  }
}

// A single press ORs in the bits of any other buttons still held. Left press with right held gives
// 0x02 | 0x01 = 0x03, and right press with middle held gives 0x01 | 0x04 = 0x05. Doubles set 0x40
// on their own button and ignore held buttons.
TEST(KeyCode, MouseKeyAddsModifiersAndChords) {
  using A = MouseAction;
  const struct {
    A action;
    MouseState state;
    uint32_t code;
  } cases[] = {
      {A::LeftPress, {}, 0x2002},
      {A::LeftPress, {.ctrl = true}, 0x2402},
      {A::LeftPress, {.shift = true, .alt = true}, 0x2B02},
      {A::LeftPress, {.rightDown = true}, 0x2003},
      {A::LeftPress, {.rightDown = true, .middleDown = true}, 0x2007},
      {A::RightPress, {.leftDown = true}, 0x2003},
      {A::RightPress, {.middleDown = true}, 0x2005},
      {A::MiddlePress, {.leftDown = true}, 0x2006},
      {A::LeftDouble, {.ctrl = true, .rightDown = true}, 0x2442},  // no chords on doubles
      {A::RightDouble, {}, 0x2041},
      {A::MiddleDouble, {}, 0x2044},
  };
  for (const auto& c : cases) EXPECT_EQ(MouseKey(c.action, c.state), c.code) << std::hex << c.code;
}

// Both layouts have 182 bindings. Each entry's stored name must match the command table's name for
// that number, so a renumbered command shows up here. An unknown layout number yields an empty
// layout.
TEST(KeyLayouts, MatchTheCommandTable) {
  for (int layout : {kStandardKeyLayout, kClassicKeyLayout}) {
    EXPECT_EQ(DefaultKeyLayout(layout).size(), 182u) << layout;
    KeyLayoutEntries entries = DefaultKeyLayoutEntries(layout);
    for (size_t i = 0; i < entries.count; ++i)
      EXPECT_STREQ(CommandTableRow(entries.entries[i].command).name, entries.entries[i].name)
          << "layout " << layout << " command " << entries.entries[i].command;
  }
  EXPECT_TRUE(DefaultKeyLayout(3).empty());
  EXPECT_STREQ(KeyLayoutName(1), "Standard Windows Keys");
  EXPECT_STREQ(KeyLayoutName(2), "Codalith Classic Keys");
}

// Groups each layout's bindings by key and keeps only keys owned by more than one command. The
// expected result is exactly one shared key, Ctrl+F6 in the standard layout.
TEST(KeyLayouts, OnlyCtrlF6IsClaimedTwiceAndTileOneWindowWins) {
  std::map<int, std::map<uint32_t, std::set<CommandNumber>>> shared;
  for (int layout : {kStandardKeyLayout, kClassicKeyLayout}) {
    std::map<uint32_t, std::set<CommandNumber>> owners;
    for (const KeyBinding& b : DefaultKeyLayout(layout)) owners[b.key].insert(b.command);
    for (const auto& [key, commands] : owners)
      if (commands.size() > 1) shared[layout][key] = commands;
  }
  const uint32_t ctrlF6 = kCtrl | kFn | 0x75;
  EXPECT_EQ(shared, (std::map<int, std::map<uint32_t, std::set<CommandNumber>>>{
                        {kStandardKeyLayout, {{ctrlF6, {152, 154}}}}}));
  KeyTable keys;
  keys.ResetKeys(kStandardKeyLayout);
  // The lookup picks 154, yet Ctrl+F6 still shows up last among command 152's keys, so a shared
  // key stays listed for both commands.
  EXPECT_EQ(keys.CommandForKey(ctrlF6), 154u) << "Ctrl+F6 runs Tile One Window";
  EXPECT_EQ(keys.KeysForCommand(152),
            (std::vector<uint32_t>{kFn | 0x71, kShift | kFn | 0x71, ctrlF6}));
}

TEST(KeyLayouts, FirstKeysAndLookups) {
  const struct {
    int layout;
    CommandNumber command;
    uint32_t firstKey;
  } firstKeys[] = {
      {1, 66, kFn | 0x74},           // Go To Line...: F5
      {1, 153, kAlt | kFn | 0x75},   // Close Window: Alt+F6
      {1, 91, kCtrl | 'C'},          // Copy
      {1, 27, kAlt},                 // Activate Menu Bar: Alt alone
      {1, 31, kMouse | 0x02},        // row 31: L Click
      {1, 3, kVkEnter},              // Enter
      {1, 44, 0},                    // Select All has no key in layout 1
      {2, 66, kAlt | 'G'},           // Go To Line...: Alt+G
      {2, 11, kCtrl | 'C'},          // Page Down
      {2, 27, kAlt | kVkBackSpace},  // Activate Menu Bar
      {2, 152, kFn | 0x71},          // Select Next Window: F2
      {2, 31, kMouse | 0x02},        //
      {2, 92, kAlt | 'V'},           // Paste
  };
  // A fresh table per case, so each first key comes straight from the layout; 0 means the command
  // has no key.
  for (const auto& c : firstKeys) {
    KeyTable keys;
    ASSERT_TRUE(keys.ResetKeys(c.layout));
    EXPECT_EQ(keys.FirstKeyForCommand(c.command), c.firstKey)
        << "layout " << c.layout << " command " << c.command;
  }

  KeyTable keys;
  keys.ResetKeys(kStandardKeyLayout);
  EXPECT_EQ(keys.CommandForKey(kCtrl | ';'), 30u) << "Ctrl+; runs Cut Line Right";
  // The lower-case 's' finds the binding stored as Ctrl+S, because lookups normalize first.
  EXPECT_EQ(keys.CommandForKey(kCtrl | 's'), 59u) << "lookups normalize";
  EXPECT_EQ(keys.CommandForKey(kShift | kFn | 0x72), 278u) << "Shift+F3 keeps Shift";
  EXPECT_EQ(keys.CommandForKey(kMouse | 0x42), 31u);
  EXPECT_EQ(keys.CommandForKey('A'), 0u) << "plain characters are never looked up";
  EXPECT_EQ(keys.CommandForKey(kCtrl | 'Q'), 0u);
  std::vector<uint32_t> enter;
  // NextKeyForCommand returns the index of the next binding at or after the start, so passing *p +
  // 1 moves past the one just found. Enter has two identical plain bindings plus the keypad one.
  for (auto p = keys.NextKeyForCommand(3, 0); p; p = keys.NextKeyForCommand(3, *p + 1))
    enter.push_back(keys.At(*p).key);
  EXPECT_EQ(enter, (std::vector<uint32_t>{kVkEnter, kVkEnter, kKeypad | kVkEnter}));
}

TEST(KeyTable, BindUnbindAndMoveTellTheListeners) {
  KeyTable keys;
  keys.ResetKeys(kStandardKeyLayout);
  std::vector<std::optional<CommandNumber>> changed;
  keys.AddChangeListener([&](std::optional<CommandNumber> c) { changed.push_back(c); });

  // Bind: at the front, so it wins the lookup and becomes the command's first key.
  ASSERT_TRUE(keys.BindKey(44, kCtrl | 'q'));
  EXPECT_EQ(keys.At(0), (KeyBinding{44, kCtrl | 'Q'}));
  EXPECT_EQ(keys.CommandForKey(kCtrl | 'Q'), 44u);
  EXPECT_TRUE(keys.UnbindKey(0));
  // An index equal to Count is out of range and fails; after the unbind the table is back to its
  // 182 bindings.
  EXPECT_FALSE(keys.UnbindKey(keys.Count()));
  EXPECT_EQ(keys.Count(), 182u);

  // Moving Ctrl+F from Search... to Save: Search loses it, Save shows it first.
  ASSERT_TRUE(keys.MoveKey(59, kCtrl | 'F'));
  EXPECT_EQ(keys.CommandForKey(kCtrl | 'F'), 59u);
  EXPECT_EQ(keys.FirstKeyForCommand(59), kCtrl | 'F');
  EXPECT_EQ(keys.KeysForCommand(59), (std::vector<uint32_t>{kCtrl | 'F', kCtrl | 'S'}));
  EXPECT_EQ(keys.FirstKeyForCommand(62), 0u);
  EXPECT_EQ(keys.Count(), 182u);

  // Removes both of 59's keys, which is why the count drops from 182 to 180.
  keys.UnbindCommand(59);
  EXPECT_EQ(keys.FirstKeyForCommand(59), 0u);
  EXPECT_FALSE(keys.ResetKeys(7));
  EXPECT_EQ(keys.Count(), 180u) << "an unknown layout leaves the table";
  // One call each for the bind and the unbind, two for the move (losing command first), and one
  // for UnbindCommand. The failed reset adds none.
  EXPECT_EQ(changed, (std::vector<std::optional<CommandNumber>>{44, 44, 62, 59, 59}));
  keys.ResetKeys(kClassicKeyLayout);
  EXPECT_EQ(changed.back(), std::nullopt) << "a reset may change every command";
}

// Ctrl+L Click has no binding of its own. The mouse lookup falls back to the select form of the
// same click, bound to 128, and reports selectFirst. Once the plain click is bound, that binding
// wins and selectFirst is false. Alt+R Click has neither form.
TEST(KeyTable, SelectFirstMouseBindingOnlyWhenThePlainClickIsFree) {
  KeyTable keys;
  keys.ResetKeys(kStandardKeyLayout);
  const uint32_t ctrlClick = kCtrl | kMouse | 0x02;
  EXPECT_EQ(keys.CommandForKey(ctrlClick), 0u);
  MouseCommand m = keys.CommandForMouseKey(ctrlClick);
  EXPECT_EQ(m.command, 128u) << "Select Word, bound with the select-first bit";
  EXPECT_TRUE(m.selectFirst);
  keys.BindKey(86, ctrlClick);
  m = keys.CommandForMouseKey(ctrlClick);
  EXPECT_EQ(m.command, 86u);
  EXPECT_FALSE(m.selectFirst);
  EXPECT_EQ(keys.CommandForMouseKey(kAlt | kMouse | 0x01).command, 0u);
}

// The fixture's app starts with exactly the standard layout, and deleting a user command removes
// the keys bound to it.
TEST(KeyTable, AppStartsWithLayoutOneAndDropsDeletedUserCommands) {
  testing::AppFixture f;
  EXPECT_EQ(f.app.keys.Pairs(), DefaultKeyLayout(kStandardKeyLayout));
  CommandNumber macro = f.app.dispatcher.userCommands.ForName("MyMacro");
  f.app.keys.BindKey(macro, kAlt | 'Z');
  f.app.dispatcher.userCommands.Delete(macro);
  EXPECT_EQ(f.app.keys.CommandForKey(kAlt | 'Z'), 0u);
}

}  // namespace
}  // namespace codalith
