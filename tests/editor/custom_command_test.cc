// Custom commands with real tools: the set and its stored form, output captured into the
// command's buffer with the exit status, hostile file names and selections that must never
// become commands, and a tool that never ends, stopped and reaped.

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "buffers/file_load.h"
#include "buffers/file_save.h"
#include "buffers/line_store.h"
#include "core/app.h"
#include "editor/custom_command_run.h"
#include "editor/custom_command_set.h"
#include "editor/editing_fixture.h"
#include "editor/file_commands.h"
#include "platform/child_process.h"

namespace codalith {
namespace {

// Whether no process of the group is alive (zombies count as ended), waiting up to 5 s.
bool GroupEnded(pid_t group) {
  for (int i = 0; i < 500; ++i) {
    bool alive = false;
    if (DIR* d = opendir("/proc")) {
      while (dirent* e = readdir(d)) {
        std::string stat = testing::ReadFileBytes(std::string("/proc/") + e->d_name + "/stat");
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int parent = 0, pgrp = 0;
        if (sscanf(stat.c_str() + close + 1, " %c %d %d", &state, &parent, &pgrp) == 3 &&
            pgrp == group && state != 'Z')
          alive = true;
      }
      closedir(d);
    }
    if (!alive) return true;
    usleep(10000);
  }
  return false;
}

TEST(CustomCommandSet, KeepsNamesInOrderAndItsStoredFormRefusesDamage) {
  CustomCommandSet set;
  set.InstallDefaults();
  ASSERT_TRUE(set.Add({"_build", "make", "", cc::kCaptureOutput}));
  ASSERT_TRUE(set.Add({"  ", "x", "", 0}));
  EXPECT_EQ(set.Find("_BUILD"), 5) << "letter case ignored";
  set.Remove(set.Find("Make"));
  EXPECT_EQ(set.Find("_build"), 4) << "later records move down";
  EXPECT_EQ(set.Get(set.Find("sort")).run, "sort <%f");
  std::vector<std::string> names;
  for (auto& [name, index] : set.NamesInOrder()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"  ", "_build", "Compile File", "File Manager", "Sort",
                                             "Terminal"}));

  std::vector<uint8_t> bytes;
  ASSERT_TRUE(set.AppendSection(bytes));
  EXPECT_EQ(set.Find("  "), -1) << "tidied before it is written";
  CustomCommandSet back;
  size_t used = 0;
  ASSERT_TRUE(back.ReadSection(bytes, &used));
  EXPECT_EQ(used, bytes.size());
  EXPECT_TRUE(back == set);

  // Damage anywhere leaves the set as it was.
  for (size_t cut : {size_t{0}, size_t{7}, bytes.size() / 2, bytes.size() - 1}) {
    EXPECT_FALSE(back.ReadSection(std::span(bytes.data(), cut))) << cut;
    EXPECT_TRUE(back == set);
  }
  std::vector<uint8_t> bad = bytes;
  bad[0] = 0xFF;  // more commands than records
  EXPECT_FALSE(back.ReadSection(bad));
  bad = bytes;
  bad[0] = static_cast<uint8_t>(bad[0] - 1);  // lists longer than the count
  EXPECT_FALSE(back.ReadSection(bad));
  EXPECT_TRUE(back == set);
}

class CustomCommandTest : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    app().dirs.startup = dir_.path();
    app().dirs.working = dir_.path();
    ProgramCustomCommands().Clear();
  }
  void TearDown() override {
    ProgramCustomCommands().Clear();
    EditingTest::TearDown();
  }
  FileBuffer* OpenNamed(const std::string& name, const std::string& text) {
    testing::WriteFileBytes(dir_.File(name), text);
    FileBuffer* b =
        OpenFileBuffer(dir_.File(name), CurrentFileOptions(app()), MissingFile::Report).buffer;
    if (b) app().windows.Activate(app().windows.Create(*b));
    return b;
  }
  // Runs the command and waits for it to end; the output buffer's lines.
  std::vector<std::string> RunAndCollect(const std::string& name, const std::string& run,
                                         uint32_t flags = cc::kCaptureOutput) {
    ProgramCustomCommands().Clear();
    EXPECT_TRUE(ProgramCustomCommands().Add({name, run, "", flags}));
    EXPECT_EQ(RunCustomCommandNamed(app(), name), CommandStatus::Done) << Log();
    ServiceCustomCommands(app(), 20000);
    std::vector<std::string> lines;
    for (FileBuffer* b : AllFileBuffers()) {
      if (!(b->flags & kBufCapture) || b->displayName != name) continue;
      std::string line;
      for (int32_t i = 0; i < LineCount(*b); ++i)
        if (GetLineBytes(*b, i, line)) lines.push_back(line);
    }
    return lines;
  }
  std::string Log() const {
    std::string out;
    for (const std::string& l : fx_->frontend.lines) out += l + "\n";
    return out;
  }
};

TEST_F(CustomCommandTest, OutputStreamsIntoTheCommandsBufferWithTheExitStatus) {
  OpenNamed("a.c", "int a;\n");
  std::vector<std::string> lines =
      RunAndCollect("Tool", "sh -c \"echo one; echo two >&2; printf 'no end'; exit 3\"");
  ASSERT_EQ(lines.size(), 4u) << Log();
  EXPECT_EQ(lines[0], "one");
  EXPECT_EQ(lines[1], "two");
  EXPECT_EQ(lines[2], "no end");
  EXPECT_EQ(lines[3].rfind("exit status 3 (", 0), 0u) << lines[3];
  EXPECT_EQ(app().windows.currentBuffer()->displayName, "Tool")
      << "at the end the output is shown, as the user has not typed since";

  // The next run reuses and empties the same buffer; large output arrives whole.
  lines = RunAndCollect("Tool", "seq 200000");
  ASSERT_EQ(lines.size(), 200001u);
  EXPECT_EQ(lines[199999], "200000");
  int buffers = 0;
  for (FileBuffer* b : AllFileBuffers()) buffers += b->displayName == "Tool";
  EXPECT_EQ(buffers, 1);

  EXPECT_NE(RunCustomCommandNamed(app(), "Tool"), std::nullopt);
  ServiceCustomCommands(app(), 20000);
  ProgramCustomCommands().Add({"Missing", "no-such-tool-here %f", "", cc::kCaptureOutput});
  EXPECT_EQ(RunCustomCommandNamed(app(), "Missing"), CommandStatus::Failed);
  EXPECT_NE(Log().find("Command not found: no-such-tool-here."), std::string::npos) << Log();
}

TEST_F(CustomCommandTest, ParseLinksInOutputTurnsMessagesIntoLinksAndShowsTheFirst) {
  testing::WriteFileBytes(dir_.File("f.c"), "one\ntwo\nthree\n");
  std::vector<std::string> lines =
      RunAndCollect("Build", "printf 'f.c(2) : error E1\\nnoise\\nf.c(3) : warning\\n'",
                    cc::kCaptureOutput | cc::kParseLinks);
  ASSERT_GE(lines.size(), 3u) << Log();
  // Go To First Link ran: f.c is shown at its line 2.
  DocumentWindow* w = app().windows.current();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Buffer().name, dir_.File("f.c"));
  EXPECT_EQ(w->selection.range.lnFirst, 1);
  // Output without any message: shown, and "No links." without a beep.
  lines = RunAndCollect("Quiet", "echo all fine", cc::kCaptureOutput | cc::kParseLinks);
  EXPECT_EQ(app().windows.currentBuffer()->displayName, "Quiet");
  EXPECT_EQ(fx_->frontend.lines.back(), "status: No links.") << Log();
}

// Closing the output of a command still running asks first; the tool goes on, its output is
// thrown away, and its end finds nothing to write into.
TEST_F(CustomCommandTest, ClosingTheOutputOfARunningCommandAsksFirst) {
  OpenNamed("a.c", "int a;\n");
  ASSERT_TRUE(ProgramCustomCommands().Add(
      {"Slow", "sh -c \"echo started; sleep 1; echo more\"", "", cc::kCaptureOutput}));
  ASSERT_EQ(RunCustomCommandNamed(app(), "Slow"), CommandStatus::Done);
  FileBuffer* output = nullptr;
  for (FileBuffer* b : AllFileBuffers())
    if (b->displayName == "Slow") output = b;
  ASSERT_NE(output, nullptr);
  EXPECT_TRUE(IsRunningCommandOutput(*output));
  ShowBuffer(app(), *output, 0);
  fx_->frontend.answers = {AlertButton::No};
  EXPECT_FALSE(Run(kCmdClose));
  EXPECT_NE(std::find(AllFileBuffers().begin(), AllFileBuffers().end(), output),
            AllFileBuffers().end());
  fx_->frontend.answers = {AlertButton::Yes};
  EXPECT_TRUE(Run(kCmdClose));
  EXPECT_FALSE(CapturedCommandsRunning());
  ServiceCustomCommands(app(), 20000);
  EXPECT_NE(Log().find("question: The command \"Slow\" is probably still running."),
            std::string::npos)
      << Log();
  EXPECT_NE(Log().find("status: Slow: exit status 0"), std::string::npos) << Log();
}

// A command named AtPostSave runs after every save, with the saved file as its context.
TEST_F(CustomCommandTest, AtPostSaveRunsAfterEverySaveOnTheSavedFile) {
  ASSERT_TRUE(ProgramCustomCommands().Add(
      {kPostSaveCommandName, "sh -c \"echo %n >> saved.txt\"", "", cc::kWaitUntilDone}));
  FileBuffer* a = OpenNamed("a.c", "int a;\n");
  FileBuffer* b = OpenNamed("b.c", "int b;\n");
  for (FileBuffer* f : {a, b, a}) {
    f->flags |= kBufDirty;
    ASSERT_EQ(SaveFile(*f, SaveKind::Save, std::nullopt, CurrentFileOptions(app()), nullptr),
              CommandStatus::Done);
  }
  EXPECT_EQ(testing::ReadFileBytes(dir_.File("saved.txt")), "a.c\nb.c\na.c\n") << Log();
  EXPECT_EQ(app().windows.currentBuffer(), b) << "the window that was current stays current";
}

// File names, selections and project folders that hold shell syntax reach the tool as text:
// a command that would create the marker file if anything were run as a command.
TEST_F(CustomCommandTest, HostileNamesAndSelectionsNeverBecomeCommands) {
  // Tools run in the working folder: an injected "touch" would leave the marker there.
  const std::string marker = dir_.File("INJECTED");
  const std::string touch = "touch INJECTED";
  const std::vector<std::string> names = {"a;" + touch + ";.c",         "$(" + touch + ").c",
                                          "`" + touch + "`.c",          "'; " + touch + "; '.c",
                                          "x\" ; " + touch + " ; \".c", "a b|" + touch + ".c"};
  for (const std::string& name : names) {
    FileBuffer* file = OpenNamed(name, "x\n");
    ASSERT_NE(file, nullptr) << name;
    for (const char* run : {"echo %n", "echo %n | cat", "echo \"%n\" ; true"}) {
      ShowBuffer(app(), *file, 0);  // the file is the context, not the last output
      std::vector<std::string> lines = RunAndCollect("Echo", run);
      ASSERT_FALSE(lines.empty()) << run;
      EXPECT_EQ(lines[0], name) << run << " with " << name;
      EXPECT_NE(access(marker.c_str(), F_OK), 0) << run << " ran something of " << name;
    }
  }
  // A selection within one line is %w.
  const std::string line = "$(touch INJECTED); `touch INJECTED` ' \" | touch INJECTED";
  FileBuffer* file = OpenNamed("sel.c", line + "\n");
  ASSERT_NE(file, nullptr);
  for (const char* run : {"echo %w", "echo %w | cat", "echo \"%w\" ; true"}) {
    DocumentWindow* w = ShowBuffer(app(), *file, 0);
    Sel(w, 0, 0, 0, static_cast<uint32_t>(line.size()));
    std::vector<std::string> lines = RunAndCollect("Echo", run);
    ASSERT_FALSE(lines.empty()) << run;
    EXPECT_EQ(lines[0], line) << run;
    EXPECT_NE(access(marker.c_str(), F_OK), 0) << run << " ran something of the selection";
  }
}

TEST_F(CustomCommandTest, AToolThatNeverEndsIsStoppedAndReaped) {
  ChildProcess child;
  ASSERT_EQ(
      child.Start({{"sh", "-c", "trap '' TERM; echo ready; sleep 1000 & wait"}, dir_.path(), true}),
      0);
  const pid_t pid = child.pid();
  std::string out;
  for (int i = 0; i < 2000 && out.find("ready") == std::string::npos; ++i) {
    child.ReadAvailable(out, 4096);
    usleep(1000);
  }
  ASSERT_NE(out.find("ready"), std::string::npos) << "the tool ignores SIGTERM from now on";
  child.Terminate(0, 100);
  for (uint64_t now = 0; !child.Poll() && now < 20000; now += 10) {
    child.KillIfOverdue(now + 200);
    usleep(10000);
  }
  EXPECT_TRUE(child.ended());
  EXPECT_EQ(child.termSignal(), SIGKILL) << "SIGTERM was ignored: SIGKILL after the grace";
  EXPECT_NE(kill(pid, 0), 0) << "reaped: no zombie left";
  // The tool's own child went with the group: nothing of it is left running (a zombie waits
  // for its new parent to reap it).
  EXPECT_TRUE(GroupEnded(pid)) << "the whole group ended";
}

}  // namespace
}  // namespace codalith
