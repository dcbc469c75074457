#pragma once
// The file commands that manage files rather than edit them: Rename..., Delete File...,
// Insert File..., Save Selection..., Open Last, Next File..., Browse Files..., Reload Modified
// Files, and OpenPath, which opens workspaces, configurations, projects and clip files by
// their extension and anything else as a document.

#include <string>

#include "base/command_row.h"
#include "buffers/file_load.h"

namespace codalith {

struct App;
struct FileBuffer;

inline constexpr const char* kMsgNameInUse =
    "The file name you specified is already in use by another open file. The file cannot be "
    "renamed.";
inline constexpr const char* kMsgReplaceExisting = "OK to replace existing file: %s";
inline constexpr const char* kMsgDeleteAsk = "OK to delete %s?";
inline constexpr const char* kMsgCannotRename = "Unable to rename %s to %s: %s";
inline constexpr const char* kMsgCannotDelete = "Unable to delete %s: %s";

// How OpenPath treats a file's extension.
enum class OpenAs {
  ByExtension,  // .WK, .CF, .VC, .PR and .CLI go to their own loaders
  Document,     // every file opens as a document
};

// Failed means the reason was reported. Anything not sent to its own loader opens as a
// document (offering to create a missing file with MissingFile::OfferToCreate).
CommandStatus OpenPath(App& app, const std::string& path, OpenAs as, MissingFile missing);

// Close remembers the closed buffer's name for Open Last.
void RememberClosedFile(const std::string& name);

CommandStatus HandleRename(App& app, CommandNumber command);
CommandStatus HandleDeleteFile(App& app, CommandNumber command);
CommandStatus HandleInsertFile(App& app, CommandNumber command);
CommandStatus HandleSaveSelection(App& app, CommandNumber command);
CommandStatus HandleOpenLast(App& app, CommandNumber command);
CommandStatus HandleNextFile(App& app, CommandNumber command);
CommandStatus HandleBrowseFiles(App& app, CommandNumber command);
CommandStatus HandleReloadModifiedFiles(App& app, CommandNumber command);

}  // namespace codalith
