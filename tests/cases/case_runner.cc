// Runs one behaviour case of tests/cases against the real program (README.md there describes
// the folder): copies the case folder to a fresh temporary folder, runs the setup lines, starts
// `codalith --batch` in the copy, sends the execute string over the command socket, ends the
// program, and compares the files and messages with what the case expects.
//
//   case_runner CASE_FOLDER
//
// Exit status 0 when the case passes; 1 with a report on stderr when it does not.

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/program_runner.h"
#include "test_support.h"

namespace codalith::testing {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> ReadIfPresent(const fs::path& path) {
  if (!fs::exists(path)) return std::nullopt;
  return ReadFileBytes(path.string());
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The execute string: the file's lines with their surrounding blanks removed, joined.
std::string ExecuteString(const std::string& text) {
  std::string joined;
  for (const std::string& line : Lines(text)) {
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) continue;
    joined += line.substr(first, line.find_last_not_of(" \t") + 1 - first);
  }
  return joined;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

class CaseRun {
 public:
  CaseRun(fs::path source) : source_(std::move(source)) {
    work_ = fs::path(temp_.path()) / "case";
    fs::copy(source_, work_, fs::copy_options::recursive);
    program_.workingDirectory = work_.string();
  }

  bool Run() {
    if (!RunSetup()) return false;
    const std::optional<std::string> exec = ReadIfPresent(source_ / "exec");
    std::vector<std::string> args = ArgsFile("args");
    if (fs::exists(source_ / "answers")) {
      // Dialog titles may name the case's files by their full paths.
      std::ofstream(work_ / "answers", std::ios::binary | std::ios::trunc)
          << Replace(ReadFileBytes((source_ / "answers").string()), "$CASE", work_.string());
      args.insert(args.begin(), (work_ / "answers").string());
      args.insert(args.begin(), "--answers");
    }
    int status = 0;
    if (exec) {
      const pid_t pid = program_.Start(args);
      if (pid <= 0 || !program_.WaitUntilServing())
        return Fail("the program did not start serving execute strings");
      const int answer = program_.Exec(ExecuteString(*exec));
      if (answer != 0) Fail("the execute string was answered with " + std::to_string(answer));
      // A program still running ends as at the end of a session: nothing more is saved.
      kill(pid, SIGTERM);
      status = program_.Wait(pid);
      stderr_ = program_.Stderr();
    } else {
      // --symbols is a mode of its own, without a session.
      if (std::find(args.begin(), args.end(), "--symbols") == args.end())
        args.insert(args.begin(), "--batch");
      status = program_.Run(args);
      stderr_ = program_.lastStderr;
      CheckStdout(program_.lastStdout);
    }
    CheckStatus(status);
    CheckFiles();
    CheckMessages();
    if (!ok_) std::fprintf(stderr, "--- program stderr ---\n%s", stderr_.c_str());
    return ok_;
  }

 private:
  std::vector<std::string> ArgsFile(const char* name) {
    std::vector<std::string> args;
    if (auto text = ReadIfPresent(source_ / name))
      for (const std::string& line : Lines(*text))
        for (std::string& word : Words(line)) args.push_back(std::move(word));
    return args;
  }

  bool RunSetup() {
    const std::optional<std::string> setup = ReadIfPresent(source_ / "setup");
    if (!setup) return true;
    for (const std::string& line : Lines(*setup)) {
      std::vector<std::string> args = Words(line);
      if (args.empty()) continue;
      args.insert(args.begin(), "--batch");
      if (program_.Run(args) != 0)
        return Fail("setup run failed: " + line + "\n" + program_.lastStderr);
    }
    return true;
  }

  // `expected_stdout` holds what a run without an execute string prints on stdout, exactly.
  void CheckStdout(const std::string& printed) {
    const std::optional<std::string> text = ReadIfPresent(source_ / "expected_stdout");
    if (!text) return;
    const std::string want = Replace(*text, "$CASE", work_.string());
    if (printed != want)
      Fail("stdout differs\n--- expected ---\n" + want + "--- got ---\n" + printed);
  }

  void CheckStatus(int status) {
    int expected = 0;
    if (auto text = ReadIfPresent(source_ / "expected_status")) expected = std::stoi(*text);
    if (status != expected)
      Fail("exit status " + std::to_string(status) + ", expected " + std::to_string(expected));
  }

  // `expected` holds the input file's bytes after the run, `expected.NAME` those of file NAME,
  // and expected_files/PATH those of the file PATH, in a folder of the case.
  void CheckFiles() {
    for (const fs::directory_entry& e : fs::directory_iterator(source_)) {
      const std::string name = e.path().filename().string();
      if (name == "expected") {
        const std::string input = InputFileName();
        if (input.empty())
          Fail("`expected` needs exactly one input.* file in the case");
        else
          CheckFile(e.path(), input);
      } else if (name.rfind("expected.", 0) == 0) {
        CheckFile(e.path(), name.substr(9));
      }
    }
    const fs::path tree = source_ / "expected_files";
    if (!fs::is_directory(tree)) return;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(tree))
      if (e.is_regular_file()) CheckFile(e.path(), fs::relative(e.path(), tree).string());
  }

  void CheckFile(const fs::path& expected, const std::string& target) {
    const std::string want = Replace(ReadFileBytes(expected.string()), "$CASE", work_.string());
    const std::optional<std::string> got = ReadIfPresent(work_ / target);
    if (!got)
      Fail(target + " does not exist after the run");
    else if (*got != want)
      Fail(target + " differs\n--- expected ---\n" + want + "\n--- got ---\n" + *got);
  }

  std::string InputFileName() const {
    std::string found;
    for (const fs::directory_entry& e : fs::directory_iterator(source_)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("input.", 0) != 0) continue;
      if (!found.empty()) return "";
      found = name;
    }
    return found;
  }

  // Each line of expected_stderr appears, in order, among the lines the program printed; a
  // line that starts with '!' appears nowhere. $CASE stands for the case's folder.
  void CheckMessages() {
    const std::optional<std::string> text = ReadIfPresent(source_ / "expected_stderr");
    if (!text) return;
    const std::vector<std::string> printed = Lines(stderr_);
    size_t next = 0;
    for (std::string line : Lines(*text)) {
      if (line.empty()) continue;
      line = Replace(line, "$CASE", work_.string());
      if (line[0] == '!') {
        for (const std::string& p : printed)
          if (p == line.substr(1)) Fail("printed what it must not: " + p);
        continue;
      }
      size_t at = next;
      while (at < printed.size() && printed[at] != line) ++at;
      if (at == printed.size()) {
        Fail("not printed (in this order): " + line);
      } else {
        next = at + 1;
      }
    }
  }

  bool Fail(const std::string& why) {
    std::fprintf(stderr, "FAIL %s: %s\n", source_.filename().c_str(), why.c_str());
    ok_ = false;
    return false;
  }

  fs::path source_;
  ScopedTempDir temp_;
  fs::path work_;
  ProgramRunner program_;
  std::string stderr_;
  bool ok_ = true;
};

}  // namespace
}  // namespace codalith::testing

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: case_runner CASE_FOLDER\n");
    return 2;
  }
  codalith::testing::CaseRun run{std::filesystem::path(argv[1])};
  if (!run.Run()) return 1;
  std::printf("PASS %s\n", argv[1]);
  return 0;
}
