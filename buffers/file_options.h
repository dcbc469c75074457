#pragma once
// The options that opening, saving and reloading files follow. The command layer fills them
// from the general option word and the directories; the buffer-level operations take them as
// a parameter so that they hold no program-wide state of their own.

#include <cstdint>
#include <string>

namespace codalith {

struct FileOptions {
  // "Let other processes over-write files (open and save are slower)": every opened file is
  // copied whole into a private temporary file and the buffer reads only from the copy.
  // On by default: on Linux no sharing mode stops another program from rewriting an open file
  // in place, and without a copy the unchanged lines would then read the other program's
  // bytes. Without it the buffer reads the file itself and compares its stamp before saving.
  bool privateCopy = true;
  // Files of at least this many bytes get their private copy behind the window: they are
  // loaded from the user's file and shown at once, and the copy takes its place when it is
  // done (buffers/private_copy.h). Smaller files are copied first and loaded from the copy,
  // which costs less than the window it would save.
  uint64_t copyBehindFrom = uint64_t{8} << 20;
  // "Ask before reloading modified files".
  bool askBeforeReload = false;
  // "Reload externally modified files in background" (the idle loop's concern).
  bool reloadInBackground = false;
  // The backup folder (`app.dirs.backup`); empty: no backups are made.
  std::string backupDir;
  // The program's working folder (absolute): a backup folder equal to it makes no backups,
  // and names without a folder are placed in it.
  std::string workingDir;
};

}  // namespace codalith
