// Recovery of unsaved edits with the real program: Exit and Suspend, a SIGKILL after a
// checkpoint, two instances on one program directory, and a short random crash run (the full
// run is bench/crash_recovery.sh, which sets CODALITH_CRASH_TRIALS).

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <optional>
#include <random>
#include <thread>

#include "e2e/program_runner.h"

namespace codalith::testing {
namespace {

constexpr const char* kRecoverAnswers = "dialog Recovery Alert!\npress Recover\n";

void FastCheckpoints(ProgramRunner& p) {
  WriteFileBytes(p.home() + "/../config/codalith/settings.conf", "CheckpointSeconds=1\n");
}

// The inode of the recovery file, 0 when there is none: a checkpoint renames a new file over it.
// The moment the recovery file was last put in place (its rename sets the change time), or
// nothing when there is none.
std::optional<timespec> RecoveryChanged(ProgramRunner& p) {
  std::vector<std::string> files = p.RecoveryFiles();
  struct stat st;
  if (files.size() != 1 || stat((p.home() + "/" + files[0]).c_str(), &st) != 0) return std::nullopt;
  return st.st_ctim;
}

timespec Now() {
  timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return t;
}

bool Later(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// Waits (up to a safety limit) for a checkpoint put in place after `since`, a moment taken
// after an execute request was answered. The main loop writes a checkpoint from start to end
// between two messages, so such a checkpoint began after the request's edits and holds them;
// one that was being written while the request travelled does not count. (The file system's
// clock may lag a little behind: that can only make the wait longer.)
bool WaitForCheckpointAfter(ProgramRunner& p, const timespec& since) {
  for (int i = 0; i < 300; ++i) {
    if (auto changed = RecoveryChanged(p); changed && Later(*changed, since)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

pid_t StartRecovering(ProgramRunner& p, const std::string& name = "main") {
  std::string answers = p.home() + "/../answers-" + name;
  WriteFileBytes(answers, kRecoverAnswers);
  return p.Start({"--answers", answers}, name);
}

TEST(Recovery, ExitAndSuspendKeepsTheEditsForTheNextStart) {
  ProgramRunner p;
  std::string f = p.home() + "/../f.c";
  WriteFileBytes(f, "first\nsecond\r\nthird");
  pid_t pid = p.Start({});
  ASSERT_TRUE(p.WaitUntilServing()) << p.Stderr();
  EXPECT_EQ(p.Exec("[OPEN(" + f + ")][RUNCMD(Cut Line)][RUNCMD(exit and suspend)]"), 0);
  EXPECT_EQ(p.Wait(pid), 0);
  EXPECT_NE(p.Stderr().find("will close, but files will not be saved"), std::string::npos);
  EXPECT_EQ(p.RecoveryFiles().size(), 1u);
  EXPECT_EQ(ReadFileBytes(f), "first\nsecond\r\nthird") << "nothing was saved";

  pid = StartRecovering(p, "second");
  ASSERT_TRUE(p.WaitUntilServing()) << p.Stderr("second");
  EXPECT_EQ(p.Exec("[OPEN(" + f + ")][RUNCMD(Save)][RUNCMD(Exit)]"), 0);
  EXPECT_EQ(p.Wait(pid), 0);
  EXPECT_EQ(ReadFileBytes(f), "second\r\nthird") << p.Stderr("second");
  EXPECT_NE(p.Stderr("second").find("info: Recovery was successful.  One file contains unsaved "
                                    "changes."),
            std::string::npos)
      << p.Stderr("second");
  EXPECT_TRUE(p.RecoveryFiles().empty()) << "a normal end deletes the recovery file";
  EXPECT_TRUE(p.ScratchFiles().empty());
}

TEST(Recovery, AKillAfterACheckpointLosesNothingAndASecondInstanceLeavesItAlone) {
  ProgramRunner p;
  FastCheckpoints(p);
  std::string f = p.home() + "/../f.c", g = p.home() + "/../g.c";
  WriteFileBytes(f, "a\nb\nc\n");
  WriteFileBytes(g, "1\r\n2\r\n");
  pid_t pid = p.Start({});
  ASSERT_TRUE(p.WaitUntilServing()) << p.Stderr();
  EXPECT_EQ(p.Exec("[OPEN(" + f + ")][RUNCMD(Cut Line)][OPEN(" + g + ")][RUNCMD(Cut Line)]"), 0);
  ASSERT_TRUE(WaitForCheckpointAfter(p, Now())) << p.Stderr();

  // A second instance does not offer the first one's recovery file.
  pid_t second = StartRecovering(p, "second");
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  kill(second, SIGKILL);
  p.Wait(second);
  EXPECT_EQ(p.Stderr("second").find("Recovery Alert!"), std::string::npos) << p.Stderr("second");

  kill(pid, SIGKILL);
  p.Wait(pid);
  pid = StartRecovering(p, "third");
  ASSERT_TRUE(p.WaitUntilServing()) << p.Stderr("third");
  EXPECT_EQ(p.Exec("[OPEN(" + f + ")][RUNCMD(Save)][OPEN(" + g + ")][RUNCMD(Save)][EXIT()]"), 0);
  EXPECT_EQ(p.Wait(pid), 0);
  EXPECT_EQ(ReadFileBytes(f), "b\nc\n") << p.Stderr("third");
  EXPECT_EQ(ReadFileBytes(g), "2\r\n");
  EXPECT_NE(p.Stderr("third").find("There are 2 files containing unsaved changes."),
            std::string::npos)
      << p.Stderr("third");
}

// Random sessions killed at random moments. Each buffer is modelled as its lines: the caret
// stays on the first line, so Cut Line takes the first line, Undo puts back the last one
// taken and Redo takes it again. After the kill, every file saved by the recovered program
// must equal the model as it stood after some batch of edits at or after the last checkpoint
// seen (the same batch for every file): no lost and no wrong byte.
struct Model {
  std::string path;
  std::deque<std::string> lines;  // each with its terminator
  std::vector<std::string> cut;   // undo stack of cut lines
  std::vector<std::string> redo;

  std::string Text() const {
    std::string out;
    for (const std::string& l : lines) out += l;
    return out;
  }
};

std::string RandomFile(std::mt19937& rng, size_t lines, bool crlf) {
  std::string out;
  for (size_t i = 0; i < lines; ++i) {
    out += "line " + std::to_string(i) + " " + std::string(rng() % 40, 'a' + rng() % 26);
    out += crlf ? "\r\n" : "\n";
  }
  return out;
}

std::deque<std::string> SplitLines(const std::string& text) {
  std::deque<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    out.push_back(text.substr(at, end - at));
    at = end;
  }
  return out;
}

void RunTrial(unsigned seed) {
  std::mt19937 rng(seed);
  ProgramRunner p;
  FastCheckpoints(p);
  std::vector<Model> files(1 + rng() % 5);
  for (size_t i = 0; i < files.size(); ++i) {
    files[i].path = p.home() + "/../file" + std::to_string(i) + ".txt";
    size_t lines = rng() % 4 == 0 ? 0 : (rng() % 8 == 0 ? 20000 + rng() % 200000 : rng() % 50);
    std::string text = RandomFile(rng, lines, rng() % 2 == 0);
    WriteFileBytes(files[i].path, text);
    files[i].lines = SplitLines(text);
  }
  pid_t pid = p.Start({});
  ASSERT_TRUE(p.WaitUntilServing()) << p.Stderr();
  std::vector<std::vector<std::string>> states;  // after each batch: every file's text
  auto snapshot = [&] {
    std::vector<std::string> s;
    for (const Model& m : files) s.push_back(m.Text());
    states.push_back(std::move(s));
  };
  for (Model& m : files) ASSERT_EQ(p.Exec("[OPEN(" + m.path + ")]"), 0);
  snapshot();
  size_t confirmed = 0;  // index of the last state a checkpoint is known to hold
  int batches = 1 + rng() % 6;
  for (int batch = 0; batch < batches; ++batch) {
    Model& m = files[rng() % files.size()];
    std::string exec = "[OPEN(" + m.path + ")]";
    for (int n = 1 + rng() % 5; n > 0; --n) {
      switch (rng() % 4) {
        case 0:
        case 1:
          if (m.lines.empty()) break;
          exec += "[RUNCMD(Cut Line)]";
          m.cut.push_back(m.lines.front());
          m.lines.pop_front();
          m.redo.clear();
          break;
        case 2:
          if (m.cut.empty()) break;
          exec += "[RUNCMD(Undo)]";
          m.lines.push_front(m.cut.back());
          m.redo.push_back(m.cut.back());
          m.cut.pop_back();
          break;
        case 3:
          if (m.redo.empty()) break;
          exec += "[RUNCMD(Redo)]";
          m.cut.push_back(m.redo.back());
          m.lines.pop_front();
          m.redo.pop_back();
          break;
      }
    }
    ASSERT_EQ(p.Exec(exec), 0);
    const timespec answered = Now();
    snapshot();
    if (rng() % 3 == 0 && WaitForCheckpointAfter(p, answered)) confirmed = states.size() - 1;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 2500));
  kill(pid, SIGKILL);
  p.Wait(pid);

  pid = StartRecovering(p, "after");
  ASSERT_TRUE(p.WaitUntilServing()) << p.Stderr("after");
  std::string save;
  for (const Model& m : files) save += "[OPEN(" + m.path + ")][RUNCMD(Save)]";
  ASSERT_EQ(p.Exec(save + "[EXIT()]"), 0);
  EXPECT_EQ(p.Wait(pid), 0);
  std::vector<std::string> got;
  for (const Model& m : files) got.push_back(ReadFileBytes(m.path));
  bool matched = false;
  for (size_t s = confirmed; s < states.size() && !matched; ++s) matched = got == states[s];
  // Which state the text is, if any, tells a lost checkpoint from wrong bytes.
  std::string which = "none";
  for (size_t s = 0; s < states.size(); ++s)
    if (got == states[s]) which = std::to_string(s);
  EXPECT_TRUE(matched) << "seed " << seed << ": recovered text matches no state from " << confirmed
                       << " on (it is state " << which << " of " << states.size() << ")\n"
                       << p.Stderr("after");
}

TEST(Recovery, RandomSessionsKilledAtRandomMomentsLoseNothing) {
  int trials = 3;
  if (const char* n = std::getenv("CODALITH_CRASH_TRIALS")) trials = std::atoi(n);
  unsigned base = 1234;
  if (const char* s = std::getenv("CODALITH_CRASH_SEED")) base = std::strtoul(s, nullptr, 10);
  for (int t = 0; t < trials; ++t) {
    SCOPED_TRACE("trial " + std::to_string(t));
    RunTrial(base + t);
    if (::testing::Test::HasFailure()) break;
  }
}

}  // namespace
}  // namespace codalith::testing

namespace codalith::testing {
namespace {

// Names in `folder` that end in `extension`.
std::vector<std::string> NamesEndingIn(const std::string& folder, const std::string& extension) {
  std::vector<std::string> out;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name != "." && name != ".." && name.size() > extension.size() &&
          name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
        out.push_back(name);
    }
    closedir(d);
  }
  return out;
}

// A save of a file with backups on, killed at write after write: the file is always whole (the
// old text or the new), the backup name never holds a partial copy, and the next start removes
// the temporaries the killed save left beside the file and in the backup folder.
// Disabled: a kill that falls before the instance serves leaves WaitUntilServing waiting out
// its safety limit, which makes the sweep far too slow; it needs a start-up write count first.
TEST(Recovery, DISABLED_ASaveKilledAtAnyWriteLeavesNoDebris) {
  ProgramRunner p;
  const std::string folder = p.home() + "/../files";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const std::string f = folder + "/f.c", backup = p.home() + "/BACKUP/f.c";
  std::string before;
  for (int i = 0; i < 20000; ++i) before += "line " + std::to_string(i) + "\n";
  const std::string after = before.substr(before.find('\n') + 1);
  const std::string exec = "[OPEN(" + f + ")][RUNCMD(Cut Line)][RUNCMD(Save)][EXIT()]";
  // Runs the save in an instance that ends at write `limit` + 1; its exit status.
  auto run = [&](unsigned long limit, const std::string& name) {
    WriteFileBytes(f, before);
    const pid_t pid =
        p.Start({}, name, {"CODALITH_TEST_CRASH_AFTER_WRITES=" + std::to_string(limit)});
    if (p.WaitUntilServing()) p.Exec(exec);
    return p.Wait(pid);
  };
  EXPECT_EQ(run(999999999999ul, "count"), 0) << p.Stderr("count");
  const std::string tag = "test crash point: ", counted = p.Stderr("count");
  const size_t at = counted.rfind(tag);
  ASSERT_NE(at, std::string::npos) << counted;
  const unsigned long total = std::stoul(counted.substr(at + tag.size()));
  ASSERT_EQ(ReadFileBytes(f), after) << counted;
  ASSERT_EQ(ReadFileBytes(backup), before) << "a finished save keeps the previous version";

  int sawDebris = 0;
  const unsigned long step = std::max(1ul, total / 30);
  for (unsigned long limit = 0; limit < total; limit += step) {
    SCOPED_TRACE("killed before write " + std::to_string(limit + 1) + " of " +
                 std::to_string(total));
    unlink(backup.c_str());
    for (const std::string& rco : p.RecoveryFiles()) unlink((p.home() + "/" + rco).c_str());
    const std::string name = "killed" + std::to_string(limit);
    const int status = run(limit, name);
    if (status != 86) continue;  // the kill fell after the end of the run
    const std::string text = ReadFileBytes(f);
    EXPECT_TRUE(text == before || text == after) << "the file is whole";
    struct stat st;
    if (stat(backup.c_str(), &st) == 0) {
      EXPECT_EQ(ReadFileBytes(backup), before) << "a backup name holds a whole copy";
    }
    const size_t left = NamesEndingIn(folder, ".codalith-save").size() +
                        NamesEndingIn(p.home() + "/BACKUP", ".codalith-save").size();
    if (left > 0) ++sawDebris;

    // The next start clears them away (the killed run's recovery file is removed first, so
    // that no recovery question stops it).
    for (const std::string& rco : p.RecoveryFiles()) unlink((p.home() + "/" + rco).c_str());
    const pid_t next = p.Start({}, "next" + std::to_string(limit));
    if (p.WaitUntilServing()) p.Exec("[EXIT()]");
    p.Wait(next);
    EXPECT_TRUE(NamesEndingIn(folder, ".codalith-save").empty());
    EXPECT_TRUE(NamesEndingIn(p.home() + "/BACKUP", ".codalith-save").empty());
    EXPECT_TRUE(NamesEndingIn(p.home(), ".SAV").empty());
    EXPECT_EQ(NamesEndingIn(folder, "").size(), 1u) << "only f.c";
  }
  EXPECT_GT(sawDebris, 0) << "some kill fell while a temporary existed";
}

}  // namespace
}  // namespace codalith::testing
