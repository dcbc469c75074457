#pragma once
// Source links: a line of one buffer (a result line of SEARCH.OUT, a line of a tool's captured
// output, a line Parse Source Links recognised) tied to a line of a file, kept as marks of the
// buffers' link lists (search/mark_lists.h) so that both ends move with their text.
//
//   link source mark (kind 3)  on the linking line; named "@n" after that line n; holds the
//                              destination file, the name of the target mark there and the
//                              destination line given when the link was made
//   link target mark (kind 4)  on the destination line, in the destination buffer's list, once
//                              that file is open; holds the source file, the source mark's name
//                              and the source line
//
// A link whose destination file is not open leads to the line recorded when it was made. Once
// the file is open, the link is connected: a target mark is made at the recorded line (at the
// latest before the file's text first changes), and from then on the link leads to wherever
// that mark went; when the mark's line was deleted the link's destination is gone. Jumping from
// a target mark leads back to the link's source the same way.
//
// To give a buffer links, call AddSourceLink with the buffer's line (from 0), the destination's
// full path and its line (from 0); the buffer's margin then shows the link icon on that line and
// Jump To Link, Go To Next/Previous/First Link walk it. Nothing else needs to be set up.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "search/mark_lists.h"

namespace codalith {

struct FileBuffer;

// Adds a link from `line` of `buffer` to line `targetLine` of the file `targetFile` (a full
// path), replacing a link that already starts on that line, and connects it when the file is
// open. False when memory ran out.
bool AddSourceLink(FileBuffer& buffer, int32_t line, std::string_view targetFile,
                   int32_t targetLine);
// Connects every link of `source` whose destination file is open.
void ConnectLinksFrom(FileBuffer& source);
// Connects every link of the other buffers whose destination is `destination`'s file.
void ConnectLinksInto(FileBuffer& destination);

enum class LinkAnswer {
  None,  // no link mark on the line
  Gone,  // a link, but the mark at its other end was deleted with its line
  Found,
};
struct ResolvedLink {
  LinkAnswer answer = LinkAnswer::None;
  std::string file;         // the other end's file
  int32_t line = 0;         // and its line
  bool fromSource = false;  // the line held a link source mark (not a target mark)
  std::string name;         // the name of the mark on the line
};
// Where the link on `line` of `buffer` leads.
ResolvedLink ResolveLink(FileBuffer& buffer, int32_t line);

// Whether the line shows the link icon (a link source or target mark is on it).
bool HasLinkOnLine(const FileBuffer& buffer, int32_t line);
// The buffer's link source marks in the order they were added: their count, the index of the
// one named `name` (-1 when none), the one at an index.
int32_t LinkSourceCount(const FileBuffer& buffer);
int32_t LinkSourceIndex(const FileBuffer& buffer, std::string_view name);
std::optional<Mark> LinkSourceAt(const FileBuffer& buffer, int32_t index);
// All of them, in that order.
std::vector<Mark> LinkSources(const FileBuffer& buffer);
// The link source mark on the line, when there is one.
std::optional<Mark> LinkSourceOnLine(const FileBuffer& buffer, int32_t line);
// Removes every link source mark of the buffer (its target marks stay).
void DeleteSourceLinks(FileBuffer& buffer);
// `closing` is about to be freed: the other buffers drop the target marks that lead back to it.
void ForgetLinksOf(const FileBuffer& closing);
// A file got a new name: link marks naming the old one name the new one.
void RenameLinkFile(const std::string& oldName, const std::string& newName);

// The buffer link walking last started from and the name of the link last visited there.
struct CurrentLink {
  FileBuffer* buffer = nullptr;  // checked with IsLiveBuffer before use
  std::string name;
};
CurrentLink& TheCurrentLink();
// The current link's buffer when it is still open, else nullptr.
FileBuffer* CurrentLinkBuffer();

// Parse Source Links: the pattern and the order of its groups, kept for the program's run.
enum class LinkOrder : uint32_t { FileThenLine = 0, LineThenFile = 1 };
struct LinkPatternSetting {
  std::string pattern;
  LinkOrder order = LinkOrder::FileThenLine;
};
inline constexpr char kDefaultLinkPattern[] = "^\\([a-zA-Z].*\\)(\\([0-9][0-9]*\\)).*";
LinkPatternSetting& TheLinkPattern();
void ResetSourceLinks();  // tests: default pattern, no current link
// What a workspace or recovery file kept: the mark counter (never set back) and the link
// pattern with its order word (an empty pattern changes nothing).
void RestoreLinkState(uint32_t nextMarkId, const std::string& pattern, uint32_t order);

inline constexpr char kMsgNoLinkGroup[] = "You must include a Group in the error pattern.";

struct ParseLinksRequest {
  LinkOrder order = LinkOrder::FileThenLine;
  // Turns a file name as the line gives it (tidied) into a full path.
  std::function<std::string(const std::string& name)> fullPath;
  // Asked every 40 lines; true stops the parse.
  std::function<bool()> cancelled;
};
// Adds a link for every line of `buffer` the pattern matches from its start (groups as the
// order says; with "Line, then File" a one-group pattern makes no links). The number of links
// made; -1 when the pattern does not compile (reported) or the parse stopped early.
int32_t ParseSourceLinks(FileBuffer& buffer, std::string_view pattern,
                         const ParseLinksRequest& request);

}  // namespace codalith
