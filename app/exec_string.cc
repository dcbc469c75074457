/*
 * Reads execute strings one item at a time, turns a syntax-error text into a short one-line
 * message body, and maps command names to DdeCommand values by a case-blind search of a fixed
 * table. The reader keeps its position, a pending-close flag and a stored final step between
 * calls. Callers can therefore stop after any item, and a finished reader keeps giving the same
 * final step.
 */
#include "app/exec_string.h"

namespace codalith {

ExecuteStringReader::Step ExecuteStringReader::Next(ExecuteItem& item) {
  if (final_ != Step::Item) return final_;
  // The NUL scan runs only on the very first call, when nothing has been read yet; later calls
  // rely on it having passed once.
  if (pos_ == 0 && !closePending_ && text_.find('\0') != std::string_view::npos)
    return final_ = Step::SyntaxError;
  if (closePending_) {
    if (pos_ >= text_.size() || text_[pos_] != ']') return final_ = Step::SyntaxError;
    ++pos_;
    closePending_ = false;
  }
  // Example: for "[OPEN(a)]x" the second call checks the "]" after the item, then sees 'x' and
  // returns End.
  if (pos_ >= text_.size() || text_[pos_] != '[') return final_ = Step::End;

  const std::size_t nameStart = pos_ + 1;
  // The name runs from just after "[" to the first "(" anywhere later, so a name such as "A]B" is
  // taken as it stands.
  const std::size_t open = text_.find('(', nameStart);
  if (open == std::string_view::npos) return final_ = Step::SyntaxError;

  std::size_t argStart = open + 1;
  std::size_t argEnd;  // one past the argument
  std::size_t close;   // the ")" after it
  if (argStart < text_.size() && text_[argStart] == '"') {
    ++argStart;
    std::size_t i = argStart;
    while (i < text_.size() && text_[i] != '"') i += text_[i] == '\\' ? 2 : 1;
    if (i >= text_.size()) return final_ = Step::SyntaxError;
    argEnd = i;
    close = i + 1;
    if (close >= text_.size() || text_[close] != ')') return final_ = Step::SyntaxError;
  } else {
    close = text_.find(')', argStart);
    if (close == std::string_view::npos) return final_ = Step::SyntaxError;
    argEnd = close;
  }

  item.name.assign(text_.substr(nameStart, open - nameStart));
  item.argument.assign(text_.substr(argStart, argEnd - argStart));
  pos_ = close + 1;
  closePending_ = true;
  return Step::Item;
}

std::string SyntaxErrorText(std::string_view text) {
  // Example: a 250-byte text keeps its first 200 bytes and then gets "..."; a tab inside it
  // becomes "?".
  const bool cut = text.size() > kSyntaxErrorShownBytes;
  std::string shown(text.substr(0, kSyntaxErrorShownBytes));
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  if (cut) shown += "...";
  return shown;
}

namespace {

// Only a-z are raised to A-Z, so bytes outside ASCII letters must match exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

struct CommandName {
  std::string_view name;
  DdeCommand command;
};

constexpr CommandName kCommandNames[] = {
    {"OPEN", DdeCommand::Open},
    {"PRINT", DdeCommand::Print},
    {"CLOSE", DdeCommand::Close},
    {"NEW", DdeCommand::New},
    {"EXIT", DdeCommand::Exit},
    {"QUIT", DdeCommand::Quit},
    {"INSERT", DdeCommand::Insert},
    {"PROJ_ADDFILE", DdeCommand::ProjAddFile},
    {"PROJ_REMOVEFILE", DdeCommand::ProjRemoveFile},
    {"LOADCLIP", DdeCommand::LoadClip},
    {"RUNCMD", DdeCommand::RunCmd},
};

}  // namespace

// Linear search of the eleven-entry table; a name matching none, including an empty one, gives
// Unknown.
DdeCommand LookupDdeCommand(std::string_view name) {
  for (const CommandName& c : kCommandNames) {
    if (EqualsIgnoringCase(name, c.name)) return c.command;
  }
  return DdeCommand::Unknown;
}

}  // namespace codalith
