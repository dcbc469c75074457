#pragma once
// Turning a custom command's run string into what is started, with its substitution codes
// replaced:
//
//   %f full path of the context file   %d its folder          %h the same (no drive here)
//   %n name with extension             %b name without it    %e extension with its dot
//   %r path relative to its project's folder (full path outside a project)
//   %j project folder   %o project name without folder   %p project name with folder
//   %v nothing (no drive letters here)  %l first line of the context range, from 1
//   %s the context range's text written to SELECT.OUT: that file's path
//   %w the selected text within a line, or the word at the caret
//   %a date MM/DD/YY   %t time HH:MM:SS  %1 ... %9 words of arguments asked for once
//   %f%o, %n%o, ... (any file code then %o): that form of every open file, %X%m: of every
//   modified one
//
// A substituted value is never command syntax. A run string without shell syntax is started
// directly: it is split into words at blanks (double quotes group and are removed), and each
// value is literal text inside its word (a file list code alone as a word gives one argument
// per file). A run string with shell syntax (; < > | & $ ` * ? [ ~ ( ) { } or a backslash)
// runs as `/bin/sh -c TEXT`, where TEXT is the run string with every value shell-quoted:
// '...' (with '\'' for a quote) outside double quotes, and with " \ $ ` escaped inside them,
// so a path with blanks stays one argument and "$(...)" in a file name stays text.
//
// "%" followed by anything else is "Syntax error in command: %s"; a "%" that ends the text is
// dropped. A file code (and %s) without a current file, and a project code without a project,
// refuse the command: nothing in place of a path would point the rest of it elsewhere. A command
// longer than kMaxExpandedCommand after expansion is refused (leaving a value out would change what
// the command does).

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace codalith {

inline constexpr size_t kMaxExpandedCommand = 8192;
inline constexpr char kMsgCommandSyntax[] = "Syntax error in command: %s";
inline constexpr char kMsgCommandTooLong[] =
    "The command is longer than %d characters after its codes are replaced: %s";
inline constexpr char kMsgBadQuote[] = "Bad quote usage in command: %s.";
inline constexpr char kMsgCommandNeedsFile[] = "There is no current file for the command: %s";
inline constexpr char kMsgCommandNeedsProject[] = "There is no project open for the command: %s";

struct ExpansionContext {
  std::string file;                    // the context buffer's full path; empty: none
  std::string fileProjectDir;          // the folder of the project the file belongs to; empty: none
  std::string projectDir;              // the current project's folder; empty: no project
  std::string projectName;             // its name N (full path without extension)
  std::vector<std::string> openFiles;  // open buffers with a file, not clips, not discarded
  std::vector<std::string> dirtyFiles;  // those of them that are modified
  int firstLine = -1;                   // of the context range, from 0; -1: none
  std::string word;                     // %w
  std::time_t now = 0;
  // %s: writes the context range to SELECT.OUT; its path, or nullopt (reported) on failure.
  std::function<std::optional<std::string>()> writeSelection;
  // %1..%9: asks for the arguments with this prompt; nullopt when cancelled.
  std::function<std::optional<std::string>(const std::string& prompt)> askArguments;
};

struct ExpandedCommand {
  enum class Status { Ok, Error, Cancelled };
  Status status = Status::Ok;
  std::string error;              // Error: the message, ready to show
  std::vector<std::string> argv;  // Ok: argv[0] the program (a name or path), or /bin/sh
  bool viaShell = false;
};

// Whether the run string needs the shell (see above).
bool NeedsShell(std::string_view run);
ExpandedCommand ExpandCommand(std::string_view run, const ExpansionContext& context);

// The text quoted for the shell: one word whatever it holds.
std::string ShellQuote(std::string_view text);

}  // namespace codalith
