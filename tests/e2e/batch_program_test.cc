// The real program in --batch mode, driven through the command socket as a script would.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "e2e/program_runner.h"
#include "platform/command_socket.h"

namespace codalith::testing {
namespace {

TEST(BatchProgram, StartsWithScratchFileAndSettingsAndExitsCleanly) {
  ProgramRunner p;
  pid_t pid = p.Start({});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(p.WaitUntilServing()) << p.Stderr();
  EXPECT_EQ(p.ScratchFiles().size(), 1u);
  std::string settings = ReadFileBytes(p.home() + "/../config/codalith/settings.conf");
  EXPECT_NE(settings.find("InitDir=" + p.home()), std::string::npos) << settings;
  EXPECT_TRUE(PathExists(p.home() + "/Clips"));

  EXPECT_EQ(p.Exec("[RUNCMD(Exit)]"), 0);
  EXPECT_EQ(p.Wait(pid), 0);
  EXPECT_TRUE(p.ScratchFiles().empty()) << "a normal end deletes the scratch file";
  EXPECT_NE(ReadFileBytes(p.home() + "/../config/codalith/settings.conf").find("WindowShow="),
            std::string::npos);
}

// An instance that cannot use its socket folder (here another program made it open to all)
// says so instead of running silently without a server.
TEST(BatchProgram, AnUnusableSocketFolderIsReported) {
  ProgramRunner p;
  const std::string folder = p.home() + "/../runtime/codalith";
  ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
  pid_t pid = p.Start({});
  ASSERT_GT(pid, 0);
  // --exec cannot use the folder either, and says why.
  EXPECT_EQ(p.Exec("[EXIT()]"), 2);
  EXPECT_NE(p.lastStderr.find("must have mode 0700"), std::string::npos) << p.lastStderr;
  // The instance is ended only once it has said so: a SIGTERM before its handlers are in place
  // would end it as the default action does.
  for (int i = 0; i < 200 && p.Stderr().find("status: No command server: ") == std::string::npos;
       ++i)
    usleep(25 * 1000);
  kill(pid, SIGTERM);
  EXPECT_EQ(p.Wait(pid), 0);
  const std::string err = p.Stderr();
  EXPECT_NE(err.find("codalith: No command server: "), std::string::npos) << err;
  EXPECT_NE(err.find("status: No command server: "), std::string::npos) << err;
}

// --exec --timeout gives up on an instance that does not answer, with status 3.
TEST(BatchProgram, ExecGivesUpAfterItsTimeout) {
  ProgramRunner p;
  // The socket path the program computes in its own environment.
  const char* was = getenv("XDG_RUNTIME_DIR");
  const std::string previous = was ? was : "";
  setenv("XDG_RUNTIME_DIR", (p.home() + "/../runtime").c_str(), 1);
  std::string error;
  auto path = CommandSocketPath(p.home(), &error);
  if (was)
    setenv("XDG_RUNTIME_DIR", previous.c_str(), 1);
  else
    unsetenv("XDG_RUNTIME_DIR");
  ASSERT_TRUE(path) << error;
  // A server that takes requests and never answers them, as a busy instance would.
  CommandServer::Callbacks callbacks;
  callbacks.onRequest = [](uint64_t, std::string) {};
  auto server = CommandServer::Start(*path, std::move(callbacks), &error);
  ASSERT_TRUE(server) << error;
  EXPECT_EQ(p.Run({"--exec", "[EXIT()]", "--timeout", "0.5"}), 3);
  EXPECT_NE(p.lastStderr.find("No answer within"), std::string::npos) << p.lastStderr;
  EXPECT_EQ(p.Run({"--exec", "[EXIT()]", "--timeout", "soon"}), 2);
  server->Stop();
}

TEST(BatchProgram, TerminationSignalEndsLikeExitAndSuspend) {
  ProgramRunner p;
  pid_t pid = p.Start({});
  ASSERT_TRUE(p.WaitUntilServing()) << p.Stderr();
  kill(pid, SIGTERM);
  EXPECT_EQ(p.Wait(pid), 0);
  EXPECT_EQ(p.ScratchFiles().size(), 1u);
  EXPECT_EQ(p.RecoveryFiles().size(), 1u) << "the last checkpoint is kept";
  EXPECT_EQ(p.Stderr().find("question:"), std::string::npos) << "no questions asked";
}

// A question asked while the program starts (here: a file named on the command line that does
// not exist) must not keep a termination signal waiting until someone answers it.
TEST(BatchProgram, TerminationSignalEndsAQuestionAtStartUp) {
  ProgramRunner p;
  pid_t pid = p.StartWindow({p.home() + "/missing.c"});
  ASSERT_GT(pid, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  kill(pid, SIGTERM);
  EXPECT_EQ(p.Wait(pid), 0) << p.Stderr();
}

TEST(BatchProgram, ExecuteStringsAnswerAndReport) {
  ProgramRunner p;
  pid_t pid = p.Start({});
  ASSERT_TRUE(p.WaitUntilServing()) << p.Stderr();
  EXPECT_EQ(p.Exec("[RUNCMD(Unimplemented Command)]"), 0);
  EXPECT_EQ(p.Exec("[OPEN(a.c]"), 1);
  EXPECT_EQ(p.Exec("[RUNCMD(No Such Macro)]"), 0) << "a failed command still answers 0";
  EXPECT_EQ(p.Exec("[EXIT()]"), 0);
  EXPECT_EQ(p.Wait(pid), 0);
  std::string err = p.Stderr();
  EXPECT_NE(err.find("info: Command not implemented.\n"), std::string::npos) << err;
  EXPECT_NE(err.find("info: DDE Exec syntax error: [OPEN(a.c]\n"), std::string::npos) << err;
  EXPECT_NE(err.find("error: Unknown command or macro: No Such Macro\n"), std::string::npos) << err;
}

TEST(BatchProgram, SecondInstanceRunsAndSaysSo) {
  ProgramRunner p;
  pid_t first = p.Start({}, "first");
  ASSERT_TRUE(p.WaitUntilServing()) << p.Stderr("first");
  pid_t second = p.Start({}, "second");
  ASSERT_GT(second, 0);
  // The second instance does not take the socket over; it ends on a termination signal.
  for (int i = 0; i < 500 && p.Stderr("second").find("Note") == std::string::npos; ++i)
    usleep(20000);
  EXPECT_NE(p.Stderr("second").find("status: Note: other Codalith instances are running."),
            std::string::npos)
      << p.Stderr("second");
  kill(second, SIGTERM);
  EXPECT_EQ(p.Wait(second), 0);
  EXPECT_EQ(p.Exec("[QUIT()]"), 0);
  EXPECT_EQ(p.Wait(first), 0);
  EXPECT_EQ(p.Stderr("first").find("Note:"), std::string::npos);
}

TEST(BatchProgram, ClientAndDisplayProblemsAreClear) {
  ProgramRunner p;
  EXPECT_EQ(p.Exec("[RUNCMD(Exit)]"), 2);
  EXPECT_NE(p.lastStderr.find("no running instance"), std::string::npos) << p.lastStderr;
  EXPECT_EQ(p.Run({}), 1) << "no display and no --batch";
  EXPECT_NE(p.lastStderr.find("--batch"), std::string::npos) << p.lastStderr;
  EXPECT_EQ(p.Run({"-?"}, {"QT_QPA_PLATFORM=offscreen"}), 0);
}

}  // namespace
}  // namespace codalith::testing

namespace codalith::testing {
namespace {

TEST(BatchProgram, EditsAFileThroughExecuteStrings) {
  ProgramRunner p;
  std::string f = p.home() + "/../f.c";
  WriteFileBytes(f, "first\nsecond\r\nthird");
  pid_t pid = p.Start({});
  ASSERT_TRUE(p.WaitUntilServing()) << p.Stderr();

  EXPECT_EQ(p.Exec("[OPEN(" + f + ")][RUNCMD(Cut Line)][RUNCMD(Save)]"), 0);
  EXPECT_EQ(ReadFileBytes(f), "second\r\nthird") << p.Stderr();

  // Select All, Cut, Undo, Save gives back the bytes as they were, line ends and all.
  EXPECT_EQ(p.Exec("[RUNCMD(Select All)][RUNCMD(Cut)][RUNCMD(Undo)][RUNCMD(Save)]"), 0);
  EXPECT_EQ(ReadFileBytes(f), "second\r\nthird");
  // A save cannot be undone.
  EXPECT_EQ(p.Exec("[RUNCMD(Select All)][RUNCMD(Cut)][RUNCMD(Save)][RUNCMD(Undo)][RUNCMD(Save)]"),
            0);
  EXPECT_EQ(ReadFileBytes(f), "");

  // A file that cannot be opened ends the string: the command after it does not run.
  EXPECT_EQ(p.Exec("[OPEN(" + p.home() + ")][RUNCMD(Exit)]"), 0);
  EXPECT_EQ(p.Exec("[EXIT()]"), 0);
  EXPECT_EQ(p.Wait(pid), 0) << p.Stderr();
}

}  // namespace
}  // namespace codalith::testing
