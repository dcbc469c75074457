#pragma once
// The execute-string reader of the command server: a sequence of items
//
//   "[" NAME "(" ARGUMENT ")" "]"
//
// with no characters between items. A NUL byte anywhere in the string is a syntax error: no
// file name or command name can hold one, and cutting the name there would run another
// command than the one sent. ARGUMENT is raw text up to the first ")", or a double-quoted
// string that runs to the next double quote not escaped by a backslash (the backslash and the
// escaped character are kept as they are) and must be followed directly by ")". An empty
// argument is allowed ("[EXIT()]"). Anything that does not start with "[" ends the string
// quietly.
//
// Commands run while the string is read and a command may end the string early, in which case
// the rest is not even checked; the reader is therefore incremental: each Next() first checks
// the "]" that closes the previous item, then reads the next "[NAME(ARGUMENT)".

#include <string>
#include <string_view>

namespace codalith {

// Shown (as an information message, with the command text) after a syntax error; the
// acknowledgement then carries return code 1. A text longer than kSyntaxErrorShownBytes is cut
// there and ends in "..." (a string of a megabyte is no message), and control characters are
// shown as "?" so that the message stays one readable line.
inline constexpr std::string_view kExecSyntaxErrorFormat = "DDE Exec syntax error: %s";
inline constexpr std::size_t kSyntaxErrorShownBytes = 200;
std::string SyntaxErrorText(std::string_view text);

struct ExecuteItem {
  std::string name;      // as written; compare with LookupDdeCommand
  std::string argument;  // without the quotes of a quoted argument
};

class ExecuteStringReader {
 public:
  // The text must outlive the reader.
  explicit ExecuteStringReader(std::string_view text) : text_(text) {}

  enum class Step { Item, End, SyntaxError };
  // Item: `item` holds the next item. End and SyntaxError are final: every later call gives the
  // same answer again. `item` is left unchanged unless the result is Item.
  Step Next(ExecuteItem& item);

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  bool closePending_ = false;  // an item was returned; its "]" is still to be checked
  Step final_ = Step::Item;    // Item while reading goes on
};

// The commands of execute strings. Names are compared without regard to case; any other name
// is Unknown and its item is skipped without error.
enum class DdeCommand {
  Open,
  Print,
  Close,
  New,
  Exit,
  Quit,
  Insert,
  ProjAddFile,
  ProjRemoveFile,
  LoadClip,
  RunCmd,
  Unknown,
};

DdeCommand LookupDdeCommand(std::string_view name);

}  // namespace codalith
