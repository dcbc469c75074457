/*
 * Tests the command dispatcher against a small row table of the test's own, installed through
 * rowLookup, whose handlers log each number they run into g_ran. DispatchTest resets those globals
 * for each test and routes the context-flag and macro-recorder hooks to its own fields, so a test
 * steers the dispatcher by setting flags or recording and reads the results back from recorded and
 * stops. Record can queue further commands and choose its status, which lets the tests trace queue
 * order, the queue limit and what a failure drops. Further tests cover the refusal messages, help
 * mode, name lookup and the numbering of user commands.
 */
#include "core/command_dispatch.h"

#include <gtest/gtest.h>

#include "base/command_context.h"
#include "core/app_fixture.h"

namespace codalith {
namespace {

using testing::AppFixture;

// A small table of our own, so that the dispatcher's rules are tested apart from the data.
std::vector<std::string> g_ran;
// Commands the next Record call queues; it clears them, so each is queued only once.
std::vector<CommandNumber> g_toQueue;
// Status Record returns; Failed shows that queued commands are dropped and that recording stops.
CommandStatus g_status = CommandStatus::Done;
uint32_t g_seenArgument = 0;
App* g_app = nullptr;

// Logs its number and the argument current during the call, then queues g_toQueue through the app.
CommandStatus Record(App& app, CommandNumber n) {
  g_ran.push_back(std::to_string(n));
  g_seenArgument = app.dispatcher.CurrentArgument();
  for (CommandNumber q : g_toQueue) QueueCommand(app, q);
  g_toQueue.clear();
  return g_status;
}

// Raises low memory and fails, so the out-of-memory message path runs.
CommandStatus RunsOutOfMemory(App&, CommandNumber n) {
  g_ran.push_back(std::to_string(n));
  RaiseLowMemory();
  return CommandStatus::Failed;
}

CommandStatus Plain(App&, CommandNumber n) {
  g_ran.push_back(std::to_string(n));
  return CommandStatus::Done;
}

// Built on the first call only; rows not set here stay as default CommandRow{} with no handler.
const CommandRow& TestRow(CommandNumber row) {
  static CommandRow rows[kBuiltinCommandCount];
  static bool built = false;
  if (!built) {
    built = true;
    for (auto& r : rows) r = CommandRow{};
    // No handler, so Cancel cannot be found by name but still stops a recording.
    rows[2] = {0, 0, "Cancel", ""};
    rows[8] = {0, 0, "Hungry", "", WindowKind::General, false, RunsOutOfMemory};
    rows[7] = {0, kContextFile, "Cursor Up", "", WindowKind::General, false, Plain};
    rows[10] = {0, 0, "Queuer", "", WindowKind::General, false, Record};
    // Its first field carries kContextLowMemory, so this row is refused while memory is low.
    rows[57] = {kContextLowMemory, 0, "Open...", "", WindowKind::General, false, Plain};
    // Clip-window kind, so name lookup skips it for row 53, and while recording it only stops the
    // recording.
    rows[339] = {0x40, 0x1, "Paste From Clip", "", WindowKind::ClipWindow, false, Plain};
    rows[53] = {0x40, 0x1, "Paste From Clip...", "", WindowKind::General, false, Plain};
    rows[92] = {0x44, 0x20, "Paste", "", WindowKind::General, false, Plain};
    // The handler for numbers 422 to 1999, which is passed the number that was asked for.
    rows[370] = {0,     0,     "Unimplemented Command", "Undefined command.", WindowKind::General,
                 false, Record};
    // Empty name and hidden, so name lookup cannot reach it.
    rows[114] = {0, 0, "", "Views a file in a window.", WindowKind::General, true, Plain};
  }
  return rows[row];
}

struct DispatchTest : ::testing::Test, AppFixture {
  DispatchTest() {
    app.dispatcher.rowLookup = TestRow;
    g_ran.clear();
    g_toQueue.clear();
    g_status = CommandStatus::Done;
    g_app = &app;
    // The dispatcher reads the context flags and recorder state through these hooks, so the fields
    // below stand in for them.
    codalith::testing::TestHooksOf(app).contextFlags = [this](App&) { return flags; };
    codalith::testing::TestHooksOf(app).isRecording = [this] { return recording; };
    codalith::testing::TestHooksOf(app).record = [this](CommandNumber n) { recorded.push_back(n); };
    codalith::testing::TestHooksOf(app).stopRecording = [this] {
      recording = false;
      ++stops;
    };
    codalith::testing::TestHooksOf(app).dropLastRecorded = [this] { recorded.pop_back(); };
  }
  // Default lets file commands such as row 7 run.
  uint32_t flags = kContextFile;
  bool recording = false;
  int stops = 0;
  std::vector<CommandNumber> recorded;
};

TEST_F(DispatchTest, NumbersFrom422To1999RunAsUnimplemented) {
  // The row 370 handler runs and is told the number it was asked for.
  EXPECT_TRUE(RunCommand(app, 500));
  EXPECT_EQ(g_ran, (std::vector<std::string>{"500"}));
  CommandInfo info;
  std::string name;
  app.dispatcher.GetCommandInfo(1999, info, &name);
  EXPECT_EQ(info.row, 370u);
  EXPECT_EQ(name, "Unimplemented Command");
  app.dispatcher.GetCommandInfo(kMenuSeparator, info, &name);
  EXPECT_EQ(name, "---Menu Separator---");
  EXPECT_EQ(info.description, "Separates items on menus.");
}

TEST_F(DispatchTest, RefusalsDependOnWhoAsked) {
  // Low memory: a command with the low-memory disable bit is refused with the message, a
  // command without it still runs.
  RaiseLowMemory();
  // Row 57 is refused in low memory and shows the low-memory message; row 7 has no such bit and
  // runs.
  EXPECT_FALSE(RunCommand(app, 57));
  EXPECT_EQ(frontend.lines.back(), "error: Low on Memory.  Please close some files.");
  EXPECT_TRUE(RunCommand(app, 7));
  ClearErrorState();

  // Interactive refusal beeps; inside a macro it names the command.
  flags = kContextNoFile;
  frontend.lines.clear();
  EXPECT_FALSE(RunCommand(app, 7));
  EXPECT_EQ(frontend.lines, (std::vector<std::string>{"beep: 5"}));
  app.dispatcher.macroRunning = true;
  EXPECT_FALSE(RunCommand(app, 7));
  EXPECT_EQ(frontend.lines.back(), "error: Command is not enabled: Cursor Up");
  app.dispatcher.macroRunning = false;
  // Only the low-memory run of 7 reached its handler; both refused runs did not.
  EXPECT_EQ(g_ran, (std::vector<std::string>{"7"}));
}

TEST_F(DispatchTest, RunningOutOfMemoryIsReportedOncePerPass) {
  // Both runs fail, but the message is shown only once until the error state is cleared.
  EXPECT_FALSE(RunCommand(app, 8));
  EXPECT_FALSE(RunCommand(app, 8));
  int shown = 0;
  for (auto& l : frontend.lines) shown += l == "error: Not enough memory to complete operation.";
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(IsMemoryLow());
  ClearErrorState();  // the next main-loop pass
  EXPECT_FALSE(IsMemoryLow());
}

TEST_F(DispatchTest, PasteNeedsClipboardTextAndAFile) {
  struct Case {
    uint32_t flags;
    bool enabled;
  } cases[] = {
      {kContextFile, false},
      {kContextFile | kContextClipboardHasText, true},
      {kContextNoFile | kContextClipboardHasText, false},
      {kContextFile | kContextClipboardHasText | kContextLowMemory, false},
  };
  for (const auto& c : cases) {
    flags = c.flags;
    // Printed on failure so the failing flag set is named.
    EXPECT_EQ(app.dispatcher.IsCommandEnabled(app, 92), c.enabled) << c.flags;
  }
}

TEST_F(DispatchTest, QueuedCommandsRunNewestFirstAndOnlyAfterSuccess) {
  // Trace: 10 runs and queues 7, 10, 7; the newest, 7, runs first, then 10, which queues nothing
  // because the list was cleared, then the oldest 7.
  g_toQueue = {7, 10, 7};  // 10 would queue nothing more
  EXPECT_TRUE(RunCommand(app, 10));
  EXPECT_EQ(g_ran, (std::vector<std::string>{"10", "7", "10", "7"}));

  g_ran.clear();
  g_toQueue = {7};
  g_status = CommandStatus::Failed;
  EXPECT_FALSE(RunCommand(app, 10));
  EXPECT_EQ(g_ran, (std::vector<std::string>{"10"}));
}

TEST_F(DispatchTest, QueueHoldsTwentyAndIgnoresTheRest) {
  // 21 queued, 20 kept: the handler plus 20 runs makes 21 entries.
  for (int i = 0; i < 21; ++i) g_toQueue.push_back(7);
  EXPECT_TRUE(RunCommand(app, 10));
  EXPECT_EQ(g_ran.size(), 21u);  // the handler and the 20 that fitted
}

TEST_F(DispatchTest, ArgumentIsCurrentDuringTheHandlerOnly) {
  // The argument is read inside the handler and reset to 0 once it returns.
  EXPECT_TRUE(RunCommand(app, 10, 77));
  EXPECT_EQ(g_seenArgument, 77u);
  EXPECT_EQ(app.dispatcher.CurrentArgument(), 0u);
}

TEST_F(DispatchTest, RecorderTakesGeneralCommandsAndCancelStopsIt) {
  recording = true;
  EXPECT_TRUE(RunCommand(app, 7));
  EXPECT_EQ(recorded, (std::vector<CommandNumber>{7}));
  // A failed command is dropped from the recording, which stops.
  g_status = CommandStatus::Failed;
  // Record fails: it is dropped from the recording, which stops.
  EXPECT_FALSE(RunCommand(app, 10));
  EXPECT_EQ(recorded, (std::vector<CommandNumber>{7}));
  EXPECT_FALSE(recording);
  // Cancel and tool-window commands only stop a recording.
  for (CommandNumber n : {2u, 339u}) {
    recording = true;
    g_ran.clear();
    EXPECT_TRUE(RunCommand(app, n));
    EXPECT_FALSE(recording);
    EXPECT_TRUE(g_ran.empty());
  }
}

TEST_F(DispatchTest, HelpModeShowsTheTopicInsteadOfRunning) {
  std::string topic;
  codalith::testing::TestHooksOf(app).showHelpTopic = [&](std::string_view t) {
    topic = std::string(t);
  };
  app.dispatcher.helpMode = true;
  // Topic is the name without its dots, the command does not run, and help mode switches off after
  // one use.
  EXPECT_TRUE(RunCommand(app, 57));
  EXPECT_EQ(topic, "Open");
  EXPECT_TRUE(g_ran.empty());
  EXPECT_FALSE(app.dispatcher.helpMode);
}

TEST_F(DispatchTest, NamesResolveToGeneralRowsWithHandlers) {
  // Case is ignored here, and only general rows count, so the clip-window row 339 is passed over
  // for 53.
  EXPECT_EQ(app.dispatcher.CommandFromName("paste from clip"), 53u);
  EXPECT_EQ(app.dispatcher.CommandFromName("Open"), 57u);
  EXPECT_EQ(app.dispatcher.CommandFromName("Open..."), 57u) << "as menus write it";
  EXPECT_EQ(app.dispatcher.CommandFromName("Cancel"), 0u) << "no handler";
  EXPECT_EQ(app.dispatcher.CommandFromName("No Such Thing"), 0u);
  codalith::testing::TestHooksOf(app).customCommandExists = [](std::string_view n) {
    return n == "Make";
  };
  // A custom command gets a user number, and a second lookup gives the same one.
  CommandNumber make = app.dispatcher.CommandFromName("Make");
  EXPECT_GE(make, kFirstUserCommand);
  EXPECT_EQ(app.dispatcher.CommandFromName("Make"), make);
}

TEST_F(DispatchTest, UserCommandsKeepTheirNumbersAndTellListenersOnDelete) {
  UserCommandList& list = app.dispatcher.userCommands;
  CommandNumber a = list.ForName("Alpha");
  CommandNumber b = list.ForName("Beta");
  CommandNumber f = list.Add({kBaseOpenFile, 42, ""});
  EXPECT_EQ(list.Find(kBaseOpenFile, 42), f);
  std::vector<CommandNumber> dropped;
  list.AddDeleteListener([&](CommandNumber n) { dropped.push_back(n); });
  list.Delete(a);
  EXPECT_EQ(dropped, (std::vector<CommandNumber>{a}));
  EXPECT_EQ(list.ForName("Beta"), b);
  // Gamma takes the slot Alpha freed, so it gets Alpha's old number.
  EXPECT_EQ(list.ForName("Gamma"), a) << "a new record takes the first free slot";
  // "beta" differs from "Beta" only by case and gets a new number, the next after f.
  EXPECT_EQ(list.ForName("beta"), f + 1) << "names compare with case";

  CommandInfo info;
  std::string name;
  // The name of an open-file command comes from this hook, called with the command's key, 42.
  codalith::testing::TestHooksOf(app).openFileCommandName = [](uint32_t key) {
    return "file" + std::to_string(key) + " *";
  };
  app.dispatcher.GetCommandInfo(f, info, &name);
  EXPECT_EQ(info.row, kBaseOpenFile);
  EXPECT_FALSE(info.hidden);
  EXPECT_EQ(info.key, 42u);
  EXPECT_EQ(name, "file42 *");
}

}  // namespace
}  // namespace codalith
