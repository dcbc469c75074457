/*
 * Checks that a key message either runs the command bound to its key or is handed to the typing
 * hooks, that the main loop delivers both key codes and bare text, and that the key and command
 * lists are laid out and turned into documents. The fixture swaps the dispatcher's row lookup for
 * rows that only record the number they were run with in g_ran, and swaps typeKey and typeText for
 * recorders. Each case therefore sees only the choice HandleKeyMessage made. The list tests
 * compare whole line vectors, with names padded to a 28-column field.
 */
#include "core/key_message.h"

#include <gtest/gtest.h>

#include "app/key_lists.h"
#include "base/command_numbers.h"
#include "base/key_code.h"
#include "core/app_fixture.h"
#include "core/main_loop.h"

namespace codalith {
namespace {

using testing::AppFixture;

// Shared by every test in this file, so the fixture constructor and each table case clear it
// before use.
std::vector<CommandNumber> g_ran;

// Always reports Done; the only trace it leaves is the command number it was called with.
CommandStatus Record(App&, CommandNumber n) {
  g_ran.push_back(n);
  return CommandStatus::Done;
}

// Every row runs and records itself, so a test sees which command a key reached.
const CommandRow& RecordingRow(CommandNumber row) {
  // Built once on the first call and reused by every later test. All rows are identical, so g_ran
  // can tell them apart only by the number the dispatcher passes to Record.
  static CommandRow rows[kBuiltinCommandCount];
  static bool built = false;
  if (!built) {
    built = true;
    for (CommandRow& r : rows) r = {0, 0, "Row", "", WindowKind::General, false, Record};
  }
  return rows[row];
}

struct KeyMessageTest : ::testing::Test, AppFixture {
  KeyMessageTest() {
    g_ran.clear();
    // From here on, every bound key reaches Record instead of a real command.
    app.dispatcher.rowLookup = RecordingRow;
    // Both hooks return true, so typing counts as handled; the first test clears typeKey to show
    // the other outcome.
    codalith::testing::TestHooksOf(app).typeKey = [this](App&, uint32_t key) {
      typed.push_back(key);
      return true;
    };
    codalith::testing::TestHooksOf(app).typeText = [this](App&, const std::string& text) {
      typedText.push_back(text);
      return true;
    };
  }
  std::vector<uint32_t> typed;
  std::vector<std::string> typedText;
};

TEST_F(KeyMessageTest, RunsTheBoundCommandOrTypes) {
  const struct {
    uint32_t key;
    bool handled;
    std::vector<CommandNumber> ran;
    std::vector<uint32_t> typed;
  } cases[] = {
      {kKeyCtrl | ';', true, {30}, {}},                         // Cut Line Right
      {kKeyCtrl | kKeyFunction | 0x75, true, {154}, {}},        // Ctrl+F6: Tile One Window
      {kKeyShift | kKeyFunction | 0x72, true, {278}, {}},       // Shift+F3
      {'a', true, {}, {'a'}},                                   // typed as it came, not normalized
      {'A', true, {}, {'A'}},                                   // Shift+a
      {kKeyShift | '!', true, {}, {kKeyShift | '!'}},           // unbound, typeable
      {kKeyCtrl | 'Q', false, {}, {}},                          // unbound, not typeable
      {kKeyKeypad | kKeyNavigation | kVkHome, true, {19}, {}},  // its own binding
      // Keypad navigation keys without a binding of their own act as their twins.
      {kKeyShift | kKeyKeypad | kKeyNavigation | kVkHome, true, {315}, {}},
      {kKeyKeypad | kKeyNavigation | kVkInsert, true, {23}, {}},
      {kKeyKeypad | kKeyShift | '+', false, {}, {}},  // operators have no twin
  };
  // The recorders are cleared per case so each expectation sees only that key's effect.
  for (const auto& c : cases) {
    g_ran.clear();
    typed.clear();
    // The key is streamed in hex so a failing case names the code it came from.
    EXPECT_EQ(HandleKeyMessage(app, c.key, kNoWindow), c.handled) << std::hex << c.key;
    EXPECT_EQ(g_ran, c.ran) << std::hex << c.key;
    EXPECT_EQ(typed, c.typed) << std::hex << c.key;
  }
  // Without a typeKey hook a typeable, unbound key is no longer handled, so the handled result for
  // typing comes from the hook.
  codalith::testing::TestHooksOf(app).typeKey = nullptr;
  EXPECT_FALSE(HandleKeyMessage(app, 'a', kNoWindow));
}

// One message is posted as a key code and one as text only; each Pass takes one of them off the
// queue.
TEST_F(KeyMessageTest, MainLoopDeliversKeysAndText) {
  app.state = AppState::Running;
  CoreMessage key{MessageKind::Key};
  key.keyCode = kKeyCtrl | 'S';
  queue.Post(key);
  CoreMessage text{MessageKind::Key};
  text.text = "\xc3\xa9";  // é: no key code holds it
  queue.Post(text);
  ASSERT_TRUE(app.loop->Pass());
  ASSERT_TRUE(app.loop->Pass());
  // Ctrl+S reaches command 59 through the app's default key table; the text message goes to
  // typeText and never to typeKey.
  EXPECT_EQ(g_ran, (std::vector<CommandNumber>{59}));
  EXPECT_EQ(typedText, (std::vector<std::string>{"\xc3\xa9"}));
  EXPECT_TRUE(typed.empty());
  EXPECT_FALSE(HandleKeyMessage(app, 0, kNoWindow)) << "no code and no text";
}

// Pads to at least 28 columns and never shortens: "Save" gets 24 spaces, while a 33-character name
// is returned unchanged.
std::string Pad(const std::string& s) {
  return s + std::string(s.size() < 28 ? 28 - s.size() : 0, ' ');
}

TEST(KeyLists, LinesForATinyTable) {
  KeyTable keys;
  // Command 62 is bound but has no entry in the command list, so it produces no line. Command 59's
  // two keys keep their order and are printed normalized, so Ctrl+s shows as Ctrl+S.
  keys.Assign({{59, kKeyCtrl | 's'}, {62, kKeyCtrl | 'F'}, {59, kKeyAlt | 'S'}});
  const std::vector<CommandListEntry> commands = {
      {59, "Save", "Saves the file."},
      {2001, "AVeryLongMacroNameThatGoesOnAndOn", "Runs a macro."},
      {0, "NoNumberYet", "Runs a command."},
  };
  // The expected layout is a header, a blank line, one line per entry in list order, and a
  // trailing blank. A name longer than 28 characters is cut to 28, as AVeryLongMacroNameThatGoesOn
  // shows, and a command with no keys ends in an empty key field.
  EXPECT_EQ(KeyListLines(commands, keys), (std::vector<std::string>{
                                              Pad("Commands") + "  :  Key Assignments",
                                              "",
                                              Pad("Save") + "  :  Ctrl+S, Alt+S",
                                              "AVeryLongMacroNameThatGoesOn  :  ",
                                              Pad("NoNumberYet") + "  :  ",
                                              "",
                                          }));
  // Same layout as the key list, with each entry's description in place of its keys.
  EXPECT_EQ(CommandListLines(commands), (std::vector<std::string>{
                                            Pad("Commands") + "  :  Description",
                                            "",
                                            Pad("Save") + "  :  Saves the file.",
                                            "AVeryLongMacroNameThatGoesOn  :  Runs a macro.",
                                            Pad("NoNumberYet") + "  :  Runs a command.",
                                            "",
                                        }));
}

TEST(KeyLists, AssignableCommandsAndTheTwoCommands) {
  AppFixture f;
  App& app = f.app;
  // ForName hands back a user command number for the name; the macro is then given Alt+Z so it
  // appears in the key list.
  CommandNumber macro = app.dispatcher.userCommands.ForName("zeta macro");
  app.keys.BindKey(macro, kKeyAlt | 'Z');
  // Supplies named commands from outside the dispatcher. "Alpha Tool" is never registered, so it
  // must be listed with command 0.
  codalith::testing::TestHooksOf(app).namedCommandNames = [](App&) {
    return std::vector<std::string>{"zeta macro", "Alpha Tool"};
  };
  std::vector<CommandListEntry> list = AssignableCommands(app);
  ASSERT_GE(list.size(), 3u);
  // Entries must be in case-insensitive name order, so "Alpha Tool" sorts before lower-case "zeta
  // macro".
  for (size_t i = 1; i < list.size(); ++i)
    EXPECT_LE(strcasecmp(list[i - 1].name.c_str(), list[i].name.c_str()), 0) << list[i].name;
  auto find = [&](const std::string& name) -> const CommandListEntry* {
    for (const CommandListEntry& e : list)
      if (e.name == name) return &e;
    return nullptr;
  };
  ASSERT_NE(find("Create Key List"), nullptr);
  EXPECT_EQ(find("Create Key List")->command, kCmdCreateKeyList);
  EXPECT_EQ(find("GETBUFLINE"), nullptr) << "macro-language rows are not listed";
  ASSERT_NE(find("zeta macro"), nullptr);
  EXPECT_EQ(find("zeta macro")->command, macro);
  ASSERT_NE(find("Alpha Tool"), nullptr);
  EXPECT_EQ(find("Alpha Tool")->command, 0u) << "listing creates no command numbers";

  // With no newDocumentWithLines hook set, the command has nowhere to put its lines and reports
  // failure.
  EXPECT_FALSE(RunCommand(app, kCmdCreateKeyList)) << "nothing to create the document with";
  std::string name;
  std::vector<std::string> lines;
  codalith::testing::TestHooksOf(app).newDocumentWithLines =
      [&](App&, const std::string& n, const std::vector<std::string>& l) {
        name = n;
        lines = l;
        return true;
      };
  EXPECT_TRUE(RunCommand(app, kCmdCreateKeyList));
  EXPECT_EQ(name, "KEYLIST.TXT");
  // Three lines more than the entries: the header, the blank line under it, and the trailing
  // blank.
  ASSERT_EQ(lines.size(), list.size() + 3);
  EXPECT_NE(std::find(lines.begin(), lines.end(), Pad("Save") + "  :  Ctrl+S"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), Pad("zeta macro") + "  :  Alt+Z"), lines.end());
  // The command list reuses the same hook, which overwrites name and lines.
  EXPECT_TRUE(RunCommand(app, kCmdCreateCommandList));
  EXPECT_EQ(name, "Command List");
  EXPECT_EQ(lines[0], Pad("Commands") + "  :  Description");
}

}  // namespace
}  // namespace codalith
