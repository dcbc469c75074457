#pragma once
// The commands over source links (search/source_links.h): Jump To Link, Go To Next, First and
// Previous Link, Parse Source Links..., Activate Search Results; and the link icons of the
// windows' margins.

#include <string>

#include "base/command_row.h"

namespace codalith {

struct App;
struct FileBuffer;

inline constexpr char kMsgNoLink[] =
    "There is no link at the current selection or the link destination is gone.";
inline constexpr char kMsgNoLinks[] = "No links.";
inline constexpr char kMsgNoSearchResults[] = "No search results";

// Jump To Link (84).
CommandStatus HandleJumpToLink(App& app, CommandNumber command);
// Go To Next Link (46), Go To First Link (47), Go To Previous Link (405).
CommandStatus HandleLinkWalk(App& app, CommandNumber command);
// Parse Source Links... (45).
CommandStatus HandleParseSourceLinks(App& app, CommandNumber command);
// Activate Search Results (410).
CommandStatus HandleActivateSearchResults(App& app, CommandNumber command);

// The full path a link names for a file name found in a line: a full path as it is; else the
// current project's file of that name, when it has one; else the name under the project's
// folder (or the working folder without a project).
std::string LinkTargetPath(App& app, const std::string& name);

// The windows' margins show the link and bookmark icons of the mark lists; closing a buffer
// takes its links and history positions away. Called by RegisterEditing.
void RegisterMarks(App& app);
// What closing a buffer does to the marks of the others and to the jump history.
void ForgetMarksOf(const FileBuffer& closing);

}  // namespace codalith
