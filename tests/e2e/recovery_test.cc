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
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <thread>

#include "buffers/state_file.h"
#include "e2e/program_runner.h"
#include "project/project_db.h"
#include "project/project_list.h"
#include "storage/disk_file_table.h"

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

// The recovery brings back the project that was open when the program died, around its
// files: start-up knew only the last project of a run that ended in order (none here).
TEST(Recovery, TheCrashedRunsProjectComesBackWithItsFiles) {
  ProgramRunner p;
  FastCheckpoints(p);
  const std::string f = p.home() + "/../f.c", project = p.home() + "/APP";
  WriteFileBytes(f, "a\nb\n");
  ASSERT_TRUE(InitDiskFiles(8));
  SetProjectListPath(p.home() + "/PROJECTS.DB");
  const ProjectHandle h = CreateDatabase(project);
  ASSERT_NE(h, kNoProject);
  ASSERT_TRUE(CloseDatabase(h));
  SetProjectListPath("");
  ShutdownDiskFiles();

  pid_t pid = p.Start({"-p", project});
  ASSERT_TRUE(p.WaitUntilServing()) << p.Stderr();
  EXPECT_EQ(p.Exec("[OPEN(" + f + ")][RUNCMD(Cut Line)]"), 0);
  ASSERT_TRUE(WaitForCheckpointAfter(p, Now())) << p.Stderr();
  kill(pid, SIGKILL);
  p.Wait(pid);

  pid = StartRecovering(p, "second");
  ASSERT_TRUE(p.WaitUntilServing()) << p.Stderr("second");
  EXPECT_EQ(p.Exec("[OPEN(" + f + ")][RUNCMD(Save)][EXIT()]"), 0);
  EXPECT_EQ(p.Wait(pid), 0);
  EXPECT_EQ(ReadFileBytes(f), "b\n") << p.Stderr("second");
  // The end of the run wrote the workspace of the project that was open: its own.
  StateFile state;
  ASSERT_EQ(DecodeStateFile(ReadFileBytes(project + ".WK"), StateKind::Workspace, state),
            StateReadStatus::kOk);
  EXPECT_EQ(state.projectPath, project + ".PR") << p.Stderr("second");
}

// Random sessions killed at random moments. Every edit starts at the top of a file, so each
// buffer is modelled as its lines (each with its own line end): Cut Line takes the first line
// into the clipboard, Copy Line copies it, Paste puts the clipboard (from any buffer) on top,
// Enter puts an empty line on top, Undo and Redo walk the buffer's own steps, Save writes the
// text and ends the undo history, Close saves and closes the file. After the kill, the files on
// disk must hold what the last save of each wrote (the old or the new text for a save the kill
// interrupted), and every file saved by the recovered program must equal the model as it stood
// after some batch of edits at or after the last checkpoint seen (the same batch for every
// file): no lost and no wrong byte.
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

struct Step {
  bool inserted;  // the line was put on top (Paste, Enter); otherwise it was taken off (Cut)
  std::string line;
};

struct Model {
  std::string path;
  std::deque<std::string> lines;  // each with its terminator
  std::string lineEnd;            // what Enter inserts
  std::vector<Step> undo, redo;
  std::string disk;  // the text of the last completed save
  bool open = false;

  // A file of LF line ends is saved with LF at the end of every line (a line pasted from a
  // CR LF file too); one of CR LF line ends keeps each line's own end.
  std::string Text() const {
    std::string out;
    for (const std::string& l : lines) {
      const bool crlf = l.size() >= 2 && l[l.size() - 2] == '\r';
      out += lineEnd == "\n" && crlf ? l.substr(0, l.size() - 2) + "\n" : l;
    }
    return out;
  }
  void Apply(const Step& step) {
    if (step.inserted)
      lines.push_front(step.line);
    else
      lines.pop_front();
  }
  void Revert(const Step& step) {
    if (step.inserted)
      lines.pop_front();
    else
      lines.push_front(step.line);
  }
  void Edit(Step step) {
    Apply(step);
    undo.push_back(std::move(step));
    redo.clear();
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

// Lines of a new file: mostly small, sometimes a few MB, now and then tens of MB.
size_t RandomLineCount(std::mt19937& rng) {
  if (rng() % 4 == 0) return 0;
  if (rng() % 40 == 0) return 300000 + rng() % 700000;
  if (rng() % 8 == 0) return 20000 + rng() % 200000;
  return rng() % 50;
}

// One random batch of edits on one file, as an execute string; the model follows it. `saved`
// is called at each save: the recovery file is brought up to date right after a save, so the
// texts at that moment are a state a recovery may find (and the disk holds).
std::string RandomBatch(std::mt19937& rng, Model& m, std::optional<std::string>& clipboard,
                        const std::function<void()>& saved) {
  std::string exec = "[OPEN(" + m.path + ")]";
  if (!m.open) {
    m.open = true;
    m.undo.clear();
    m.redo.clear();
  }
  const std::string top = "[RUNCMD(Top Of File)]";
  for (int n = 1 + rng() % 5; n > 0; --n) {
    switch (rng() % 10) {
      case 0:
      case 1:
        if (m.lines.empty()) break;
        exec += top + "[RUNCMD(Cut Line)]";
        clipboard = m.lines.front();
        m.Edit({false, m.lines.front()});
        break;
      case 2:
        if (m.lines.empty()) break;
        exec += top + "[RUNCMD(Copy Line)]";
        clipboard = m.lines.front();
        break;
      case 3:
        if (!clipboard) break;
        exec += top + "[RUNCMD(Paste)]";
        m.Edit({true, *clipboard});
        break;
      case 4:
        exec += top + "[RUNCMD(Enter)]";
        m.Edit({true, m.lineEnd});
        break;
      case 5:
      case 6:
        if (m.undo.empty()) break;
        exec += "[RUNCMD(Undo)]";
        m.Revert(m.undo.back());
        m.redo.push_back(std::move(m.undo.back()));
        m.undo.pop_back();
        break;
      case 7:
        if (m.redo.empty()) break;
        exec += "[RUNCMD(Redo)]";
        m.Apply(m.redo.back());
        m.undo.push_back(std::move(m.redo.back()));
        m.redo.pop_back();
        break;
      case 8:
        exec += "[RUNCMD(Save)]";
        m.disk = m.Text();
        m.undo.clear();
        m.redo.clear();
        saved();
        break;
      case 9:
        if (rng() % 3 != 0) break;
        exec += "[RUNCMD(Save)][CLOSE(" + m.path + ")]";
        m.disk = m.Text();
        m.open = false;
        saved();
        return exec;
    }
  }
  return exec;
}

void RunTrial(unsigned seed) {
  std::mt19937 rng(seed);
  ProgramRunner p;
  FastCheckpoints(p);
  const std::string folder = p.home() + "/../files";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  std::vector<Model> files(1 + rng() % 5);
  for (size_t i = 0; i < files.size(); ++i) {
    Model& m = files[i];
    m.path = folder + "/file" + std::to_string(i) + ".txt";
    const size_t lines = RandomLineCount(rng);
    const bool crlf = lines > 0 && rng() % 2 == 0;
    m.disk = RandomFile(rng, lines, crlf);
    m.lineEnd = crlf ? "\r\n" : "\n";
    WriteFileBytes(m.path, m.disk);
    m.lines = SplitLines(m.disk);
  }
  pid_t pid = p.Start({});
  ASSERT_TRUE(p.WaitUntilServing()) << p.Stderr();
  // After each batch: every file's text, and every file's text on disk.
  std::vector<std::vector<std::string>> states, disks;
  auto snapshot = [&] {
    std::vector<std::string> s, d;
    for (const Model& m : files) {
      s.push_back(m.Text());
      d.push_back(m.disk);
    }
    states.push_back(std::move(s));
    disks.push_back(std::move(d));
  };
  std::string opening;
  for (Model& m : files) {
    opening += "[OPEN(" + m.path + ")]";
    m.open = true;
  }
  ASSERT_EQ(p.Exec(opening), 0);
  if (std::getenv("CODALITH_CRASH_VERBOSE"))
    for (const Model& m : files)
      std::fprintf(stderr, "%s: %zu lines, line end %zu bytes\n", m.path.c_str(), m.lines.size(),
                   m.lineEnd.size());
  snapshot();
  std::optional<std::string> clipboard;
  size_t confirmed = 0;  // index of the last state a checkpoint is known to hold
  const int batches = 1 + rng() % 6;
  // Sometimes the last batch is still on its way when the kill comes: in the middle of its
  // edits, its saves or a checkpoint.
  const bool killInFlight = rng() % 3 == 0;
  pid_t client = -1;
  size_t inFlightFrom = 0;  // the state before the batch in flight
  for (int batch = 0; batch < batches; ++batch) {
    inFlightFrom = states.size() - 1;
    const std::string exec = RandomBatch(rng, files[rng() % files.size()], clipboard, snapshot);
    if (std::getenv("CODALITH_CRASH_VERBOSE"))
      std::fprintf(stderr, "batch %d: %s\n", batch, exec.c_str());
    if (killInFlight && batch == batches - 1) {
      client = p.StartExec(exec, "client");
      snapshot();
      std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 300));
      break;
    }
    ASSERT_EQ(p.Exec(exec), 0) << p.Stderr();
    const timespec answered = Now();
    snapshot();
    if (rng() % 3 == 0 && WaitForCheckpointAfter(p, answered)) confirmed = states.size() - 1;
  }
  if (client < 0) std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 2500));
  kill(pid, SIGKILL);
  ASSERT_EQ(p.Wait(pid), 128 + SIGKILL);
  if (client > 0) p.Wait(client);

  // On disk: each file as its last completed save left it, or a save of the batch in flight.
  const size_t last = disks.size() - 1, from = client > 0 ? inFlightFrom : last;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string disk = ReadFileBytes(files[i].path);
    bool whole = false;
    for (size_t k = from; k <= last && !whole; ++k) whole = disk == disks[k][i];
    EXPECT_TRUE(whole) << "seed " << seed << ": " << files[i].path << " is not a whole saved text";
  }

  std::vector<std::string> home = NamesEndingIn(p.home(), "");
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
  std::string which = "none", listing;
  for (size_t s = 0; s < states.size(); ++s)
    if (got == states[s]) which = std::to_string(s);
  for (const std::string& name : home) listing += " " + name;
  // Where each file first differs from each state it could have been.
  std::string differences;
  for (size_t s = confirmed; s < states.size() && !matched; ++s)
    for (size_t i = 0; i < files.size(); ++i) {
      const std::string& want = states[s][i];
      if (got[i] == want) continue;
      size_t at = 0;
      while (at < got[i].size() && at < want.size() && got[i][at] == want[at]) ++at;
      differences += "state " + std::to_string(s) + " file" + std::to_string(i) + ": " +
                     std::to_string(got[i].size()) + " bytes, want " + std::to_string(want.size()) +
                     ", first difference at " + std::to_string(at) + ": got \"" +
                     got[i].substr(at, 40) + "\" want \"" + want.substr(at, 40) + "\"\n";
    }
  EXPECT_TRUE(matched) << "seed " << seed << ": recovered text matches no state from " << confirmed
                       << " on (it is state " << which << " of " << states.size() << ")\n"
                       << "program folder after the kill:" << listing << "\n"
                       << differences << p.Stderr("after");
  EXPECT_TRUE(NamesEndingIn(folder, ".codalith-save").empty()) << "seed " << seed;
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

constexpr unsigned long kNoKill = 999999999999ul;

// Runs `exec` in an instance that ends when it is about to make write `limit` + 1 (the
// program's crash seam); returns its exit status (86 when the seam ended it).
int RunKilledAt(ProgramRunner& p, unsigned long limit, const std::string& exec,
                const std::string& name) {
  const pid_t pid =
      p.Start({}, name, {"CODALITH_TEST_CRASH_AFTER_WRITES=" + std::to_string(limit)});
  if (p.WaitUntilServing(pid)) p.Exec(exec);
  return p.Wait(pid);
}

// Starts and ends an instance once, so that the writes of a first start (the Base project,
// the program folder) fall outside the sweep that follows.
void WarmUp(ProgramRunner& p) {
  const pid_t pid = p.Start({}, "warm");
  if (p.WaitUntilServing(pid)) p.Exec("[EXIT()]");
  p.Wait(pid);
}

// The kill points of a sweep: `points` (or the number in the environment variable `env`)
// limits spread evenly over the writes of the whole run `name` made, which ran with no kill.
std::vector<unsigned long> KillPoints(ProgramRunner& p, const std::string& name, const char* env,
                                      unsigned long points) {
  const std::string tag = "test crash point: ", counted = p.Stderr(name);
  const size_t at = counted.rfind(tag);
  if (at == std::string::npos) return {};
  const unsigned long total = std::stoul(counted.substr(at + tag.size()));
  if (const char* n = std::getenv(env)) points = std::max(1ul, std::stoul(n));
  std::vector<unsigned long> out;
  for (unsigned long limit = 0; limit < total; limit += std::max(1ul, total / points))
    out.push_back(limit);
  return out;
}

// A save of a file with backups on, killed at write after write: the file is always whole (the
// old text or the new), the backup name never holds a partial copy, and the next start removes
// the temporaries the killed save left beside the file and in the backup folder.
// CODALITH_SAVE_KILL_POINTS sets how many kill points the sweep tries (4 unless told;
// bench/crash_recovery.sh sweeps more).
TEST(Recovery, ASaveKilledAtAnyWriteLeavesNoDebris) {
  ProgramRunner p;
  const std::string folder = p.home() + "/../files";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const std::string f = folder + "/f.c", backup = p.home() + "/BACKUP/f.c";
  std::string before;
  for (int i = 0; i < 20000; ++i) before += "line " + std::to_string(i) + "\n";
  const std::string after = before.substr(before.find('\n') + 1);
  const std::string exec = "[OPEN(" + f + ")][RUNCMD(Cut Line)][RUNCMD(Save)][EXIT()]";
  WriteFileBytes(f, before);
  WarmUp(p);
  EXPECT_EQ(RunKilledAt(p, kNoKill, exec, "count"), 0) << p.Stderr("count");
  ASSERT_EQ(ReadFileBytes(f), after);
  ASSERT_EQ(ReadFileBytes(backup), before) << "a finished save keeps the previous version";
  const std::vector<unsigned long> limits = KillPoints(p, "count", "CODALITH_SAVE_KILL_POINTS", 4);
  ASSERT_FALSE(limits.empty()) << p.Stderr("count");

  int kills = 0, sawDebris = 0;
  for (unsigned long limit : limits) {
    SCOPED_TRACE("killed before write " + std::to_string(limit + 1));
    unlink(backup.c_str());
    for (const std::string& rco : p.RecoveryFiles()) unlink((p.home() + "/" + rco).c_str());
    WriteFileBytes(f, before);
    if (RunKilledAt(p, limit, exec, "killed" + std::to_string(limit)) != 86)
      continue;  // the kill fell after the end of the run
    ++kills;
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
    if (p.WaitUntilServing(next)) p.Exec("[EXIT()]");
    p.Wait(next);
    EXPECT_TRUE(NamesEndingIn(folder, ".codalith-save").empty());
    EXPECT_TRUE(NamesEndingIn(p.home() + "/BACKUP", ".codalith-save").empty());
    EXPECT_TRUE(NamesEndingIn(p.home(), ".SAV").empty());
    EXPECT_EQ(NamesEndingIn(folder, "").size(), 1u) << "only f.c";
  }
  std::printf("save sweep: %d kills, %d left temporaries for the next start\n", kills, sawDebris);
  EXPECT_GT(sawDebris, 0) << "some kill fell while a temporary existed";
}

// Exit and Suspend of an edited file, killed at write after write (its checkpoints among
// them): the next start recovers the edit or, when no checkpoint was whole, offers nothing and
// the file is as it was; never a damaged text, and no half-written checkpoint is left behind.
// CODALITH_CHECKPOINT_KILL_POINTS sets how many kill points the sweep tries (4 unless told).
TEST(Recovery, ACheckpointKilledAtAnyWriteRecoversWholeOrNotAtAll) {
  ProgramRunner p;
  FastCheckpoints(p);
  const std::string f = p.home() + "/../f.c";
  std::string before;
  for (int i = 0; i < 20000; ++i) before += "line " + std::to_string(i) + "\r\n";
  const std::string after = before.substr(before.find('\n') + 1);
  const std::string exec = "[OPEN(" + f + ")][RUNCMD(Cut Line)][RUNCMD(Exit and Suspend)]";
  WriteFileBytes(f, before);
  WarmUp(p);
  EXPECT_EQ(RunKilledAt(p, kNoKill, exec, "count"), 0) << p.Stderr("count");
  const std::vector<unsigned long> limits =
      KillPoints(p, "count", "CODALITH_CHECKPOINT_KILL_POINTS", 4);
  ASSERT_FALSE(limits.empty()) << p.Stderr("count");

  int kills = 0, recovered = 0;
  for (unsigned long limit : limits) {
    SCOPED_TRACE("killed before write " + std::to_string(limit + 1));
    for (const std::string& rco : p.RecoveryFiles()) unlink((p.home() + "/" + rco).c_str());
    WriteFileBytes(f, before);
    const std::string name = std::to_string(limit);
    if (RunKilledAt(p, limit, exec, "killed" + name) != 86) continue;
    ++kills;
    const pid_t next = StartRecovering(p, "next" + name);
    ASSERT_TRUE(p.WaitUntilServing(next)) << p.Stderr("next" + name);
    EXPECT_EQ(p.Exec("[OPEN(" + f + ")][RUNCMD(Save)][EXIT()]"), 0);
    EXPECT_EQ(p.Wait(next), 0);
    const std::string text = ReadFileBytes(f), log = p.Stderr("next" + name);
    if (log.find("Recovery was successful.") != std::string::npos) {
      ++recovered;
      EXPECT_EQ(text, after) << log;
    } else {
      EXPECT_EQ(text, before) << log;
    }
    EXPECT_TRUE(NamesEndingIn(p.home(), ".RCO.new").empty());
    EXPECT_TRUE(p.RecoveryFiles().empty()) << "the next run ended normally";
  }
  std::printf("checkpoint sweep: %d kills, %d recovered the edit, %d found nothing to recover\n",
              kills, recovered, kills - recovered);
  // The run's own end: Exit and Suspend's checkpoint recovers.
  for (const std::string& rco : p.RecoveryFiles()) unlink((p.home() + "/" + rco).c_str());
  WriteFileBytes(f, before);
  EXPECT_EQ(RunKilledAt(p, kNoKill, exec, "whole"), 0);
  const pid_t last = StartRecovering(p, "last");
  ASSERT_TRUE(p.WaitUntilServing(last));
  EXPECT_EQ(p.Exec("[OPEN(" + f + ")][RUNCMD(Save)][EXIT()]"), 0);
  EXPECT_EQ(p.Wait(last), 0);
  EXPECT_EQ(ReadFileBytes(f), after) << p.Stderr("last");
}

}  // namespace
}  // namespace codalith::testing
