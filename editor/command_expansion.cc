/*
 * Turns a custom command's run string into an argument vector. NeedsShell decides once, when the
 * Expander is built, whether the whole text goes to /bin/sh -c or is split into words directly;
 * Run then walks the string once, tracking double-quote state, building the current word in text_
 * and pushing finished words onto argv_. Each "%" code is resolved by Code from the
 * ExpansionContext, whose callbacks may write the selection or ask for arguments, the latter at
 * most once per expansion. The first failing code stops the walk with its status; the finished
 * vector is then checked for an open quote, its total length and emptiness.
 */
#include "editor/command_expansion.h"

#include <cstdio>

#include "base/format.h"

namespace codalith {
namespace {

// Any of these outside a code sends the whole run string to the shell.
constexpr std::string_view kShellSyntax = ";<>|&$`*?[]~(){}\\'\n";

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  // A name without a folder lives in "."; "/a" gives "/".
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The position of the extension's dot in a file name; npos for none (a name that starts with
// its only dot, like ".profile", has none).
size_t ExtensionDot(const std::string& name) {
  const size_t dot = name.rfind('.');
  // rfind takes the last dot, so "a.tar.gz" gives ".gz" as the extension.
  return dot == 0 ? std::string::npos : dot;
}

bool IsFileCode(char c) {
  // The file codes, the only ones that take a %o or %m suffix.
  return std::string_view("fdhnber").find(c) != std::string_view::npos;
}

std::string FileForm(char code, const std::string& path, const std::string& projectDir) {
  const std::string name = NameOf(path);
  const size_t dot = ExtensionDot(name);
  switch (code) {
    case 'f':
      return path;
    case 'd':
    case 'h':
      return FolderOf(path);
    case 'n':
      return name;
    case 'b':
      return dot == std::string::npos ? name : name.substr(0, dot);
    case 'e':
      return dot == std::string::npos ? std::string() : name.substr(dot);
    case 'r':
      // Stripped only when the path lies strictly inside the folder: folder "/p" turns "/p/x" into
      // "x", but "/px/y" is kept because the character after "/p" is not a slash.
      if (!projectDir.empty() && path.size() > projectDir.size() + 1 &&
          path.compare(0, projectDir.size(), projectDir) == 0 && path[projectDir.size()] == '/')
        return path.substr(projectDir.size() + 1);
      return path;
    default:
      return {};
  }
}

// Blanks are spaces and tabs; runs of them make no empty words, and quotes are not special here.
std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

std::string Escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Escapes the four characters the shell still treats specially inside double quotes.
    if (c == '"' || c == '\\' || c == '$' || c == '`') out += '\\';
    out += c;
  }
  return out;
}

class Expander {
 public:
  Expander(std::string_view run, const ExpansionContext& context)
      : run_(run), c_(context), shell_(NeedsShell(run)) {}

  ExpandedCommand Run() {
    ExpandedCommand out;
    out.viaShell = shell_;
    bool quoted = false;
    for (size_t i = 0; i < run_.size(); ++i) {
      const char ch = run_[i];
      // Directly started, the quote is removed but still starts the word, so "" yields an empty
      // argument; for the shell the quote stays in the text.
      if (ch == '"') {
        quoted = !quoted;
        if (shell_) {
          text_ += ch;
        } else {
          wordStarted_ = true;  // "" is an empty argument
        }
        continue;
      }
      // Only the direct form splits at blanks; the shell form keeps one text.
      if (!shell_ && !quoted && (ch == ' ' || ch == '\t')) {
        EndWord();
        continue;
      }
      if (ch != '%') {
        text_ += ch;
        wordStarted_ = true;
        continue;
      }
      if (i + 1 >= run_.size()) break;  // a "%" that ends the text is dropped
      std::vector<std::string> values;
      bool list = false;
      if (!Code(run_, i, values, list)) {
        out.status = status_;
        out.error = error_;
        return out;
      }
      // A list code standing alone as a word gives one argument per file.
      const bool alone = !shell_ && !quoted && !wordStarted_ && list &&
                         (i + 1 >= run_.size() || run_[i + 1] == ' ' || run_[i + 1] == '\t');
      // "ls %f%o" with two open files gives three arguments; "x%f%o" joins the paths with spaces
      // into one word instead. No open files add nothing.
      if (alone) {
        for (std::string& v : values) argv_.push_back(std::move(v));
        continue;
      }
      for (size_t k = 0; k < values.size(); ++k) {
        if (k > 0) text_ += ' ';
        // Values are literal when started directly; for the shell they are escaped inside double
        // quotes and single-quoted outside them.
        text_ += !shell_ ? values[k] : quoted ? Escaped(values[k]) : ShellQuote(values[k]);
      }
      // A code with no value, such as %v or a missing %3, starts no word, so alone it adds no
      // argument.
      if (!values.empty()) wordStarted_ = true;
    }
    if (quoted) return Fail(Format(kMsgBadQuote, std::string(run_)));
    if (shell_) {
      // The shell receives the whole expanded text as its single command argument.
      argv_ = {"/bin/sh", "-c", text_};
    } else {
      EndWord();
    }
    size_t length = 0;
    // Each argument counts one extra byte, so the shell form includes "/bin/sh" and "-c".
    for (const std::string& a : argv_) length += a.size() + 1;
    if (length > kMaxExpandedCommand)
      return Fail(
          Format(kMsgCommandTooLong, static_cast<int>(kMaxExpandedCommand), std::string(run_)));
    // A run string of blanks, or of codes that gave nothing, has no program to start.
    if (argv_.empty()) return Fail(Format(kMsgCommandSyntax, std::string(run_)));
    out.argv = std::move(argv_);
    return out;
  }

 private:
  ExpandedCommand Fail(std::string message) {
    ExpandedCommand out;
    out.status = ExpandedCommand::Status::Error;
    out.error = std::move(message);
    return out;
  }

  void EndWord() {
    if (wordStarted_) argv_.push_back(std::move(text_));
    text_.clear();
    wordStarted_ = false;
  }

  bool Refuse(const char* format, std::string_view run) {
    status_ = ExpandedCommand::Status::Error;
    error_ = Format(format, std::string(run));
    return false;
  }

  // The code at run[i] ('%'), its values; `i` ends on the code's last character.
  bool Code(std::string_view run, size_t& i, std::vector<std::string>& values, bool& list) {
    // Run has checked that a character follows the "%".
    const char code = run[++i];
    if (IsFileCode(code) && i + 2 < run.size() && run[i + 1] == '%' &&
        (run[i + 2] == 'o' || run[i + 2] == 'm')) {
      const auto& files = run[i + 2] == 'o' ? c_.openFiles : c_.dirtyFiles;
      for (const std::string& f : files) values.push_back(FileForm(code, f, c_.fileProjectDir));
      list = true;
      // Leaves `i` on the "o" or "m" so the walk resumes after the whole code.
      i += 2;
      return true;
    }
    // %s needs a file too, but its value comes from the switch below.
    if (IsFileCode(code) || code == 's') {
      // Nothing in place of a path would leave the rest of the command pointing elsewhere
      // ("rm -f %d/*.o" would become "rm -f /*.o"): without a file the command does not run.
      if (c_.file.empty()) return Refuse(kMsgCommandNeedsFile, run);
      if (code != 's') {
        values.push_back(FileForm(code, c_.file, c_.fileProjectDir));
        return true;
      }
    }
    if ((code == 'j' || code == 'o' || code == 'p') && c_.projectName.empty())
      return Refuse(kMsgCommandNeedsProject, run);
    if (code >= '1' && code <= '9') {
      if (!askedArguments_) {
        askedArguments_ = true;
        const std::string prompt = Format("Arguments for \"%s\"?", std::string(run));
        std::optional<std::string> answer =
            c_.askArguments ? c_.askArguments(prompt) : std::optional<std::string>("");
        if (!answer) {
          status_ = ExpandedCommand::Status::Cancelled;
          return false;
        }
        arguments_ = SplitWords(*answer);
      }
      const size_t n = static_cast<size_t>(code - '1');
      // A number beyond the words given yields no value rather than an error.
      if (n < arguments_.size()) values.push_back(arguments_[n]);
      return true;
    }
    char stamp[32];
    std::tm t{};
    switch (code) {
      case 'j':
        values.push_back(c_.projectDir);
        return true;
      case 'o':
        values.push_back(NameOf(c_.projectName));
        return true;
      case 'p':
        values.push_back(c_.projectName);
        return true;
      case 'v':
        return true;
      case 'l':
        // %l needs both a file and a context range; the line is shown counting from 1.
        if (!c_.file.empty() && c_.firstLine >= 0)
          values.push_back(std::to_string(c_.firstLine + 1));
        return true;
      case 'w':
        if (!c_.file.empty()) values.push_back(c_.word);
        return true;
      case 's':
        // Without a callback %s adds no value.
        if (c_.writeSelection) {
          std::optional<std::string> path = c_.writeSelection();
          if (!path) {
            status_ = ExpandedCommand::Status::Cancelled;  // the failure was shown
            return false;
          }
          values.push_back(*path);
        }
        return true;
      case 'a':
        localtime_r(&c_.now, &t);
        // The year is two digits via % 100.
        snprintf(stamp, sizeof stamp, "%02d/%02d/%02d", t.tm_mon + 1, t.tm_mday, t.tm_year % 100);
        values.push_back(stamp);
        return true;
      case 't':
        localtime_r(&c_.now, &t);
        snprintf(stamp, sizeof stamp, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
        values.push_back(stamp);
        return true;
      default:
        // Any other code is a syntax error.
        status_ = ExpandedCommand::Status::Error;
        error_ = Format(kMsgCommandSyntax, std::string(run));
        return false;
    }
  }

  std::string_view run_;
  const ExpansionContext& c_;
  const bool shell_;
  std::vector<std::string> argv_;
  std::string text_;
  bool wordStarted_ = false;
  bool askedArguments_ = false;
  std::vector<std::string> arguments_;
  // Carries Error or Cancelled from Code back to Run, which copies it with error_ into the result.
  ExpandedCommand::Status status_ = ExpandedCommand::Status::Ok;
  std::string error_;
};

}  // namespace

bool NeedsShell(std::string_view run) {
  // Codes are not shell syntax: "%" and the character after it are skipped.
  for (size_t i = 0; i < run.size(); ++i) {
    // Skipping the character after "%" keeps a code like "%;" from counting as shell syntax.
    if (run[i] == '%') {
      ++i;
      continue;
    }
    if (kShellSyntax.find(run[i]) != std::string_view::npos) return true;
  }
  return false;
}

std::string ShellQuote(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      // Closes the quote, adds an escaped quote and reopens: "it's" becomes 'it'\''s'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  out += '\'';
  return out;
}

ExpandedCommand ExpandCommand(std::string_view run, const ExpansionContext& context) {
  // A fresh Expander per call, so asked arguments and word state never carry between commands.
  return Expander(run, context).Run();
}

}  // namespace codalith
