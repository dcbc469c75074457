#pragma once
// The recovery file of this run (TFnnnnnn.RCO in the program directory) and the recovery of an
// earlier run's file at start-up.
//
// A checkpoint is crash-safe: the pending line is written out, every file the runs of the
// stored buffers point into (the scratch file, private copies, other buffers' backing files)
// is flushed and synced, the state goes to "<name>.RCO.new", which is synced and locked and
// then renamed over the recovery file; the folder is synced last. At every moment the name
// holds either the previous checkpoint or the new one, and this run's lock is always on the
// file the name holds. "Something changed" is cleared only after the rename.
//
// Recovery reads the orphan (a *.RCO file no running instance holds locked) without trusting
// it: the scratch file and the private copies it names must be our own files (a name "TF..."
// directly in the program or temporary folder); every run must point into a file the recovery
// file names, and lie within it. The stale private copies hold the exact bytes the runs point
// into: each becomes the recovered buffer's private copy. Nothing is deleted before the
// recovery succeeded, and then only our own files in our own folders.

#include <string>
#include <vector>

#include "buffers/state_file.h"
#include "platform/unique_fd.h"

namespace codalith {

struct App;
struct FileBuffer;

enum class CheckpointResult { kWritten, kNothingChanged, kFailed };
// Whether a checkpoint is written although nothing changed (Exit and Suspend).
enum class CheckpointWhen { IfChanged, Always };

inline constexpr const char* kMsgCheckpointFailed = "The recovery file could not be written: %s.";
inline constexpr const char* kMsgSuspendFailed =
    "The recovery file could not be written: %s.\n\nCodalith keeps running so that no edit is "
    "lost.";

class RecoveryFile {
 public:
  // Writes a checkpoint; a failure's reason is in `*reason`.
  CheckpointResult Checkpoint(App& app, CheckpointWhen when, std::string* reason = nullptr);
  // Idle work and the timer: a checkpoint when something changed; a failure is shown once (in
  // the status bar) until a checkpoint succeeds again, and is retried at the next pass.
  void IdleCheckpoint(App& app);
  // The normal end: the recovery file is deleted.
  void Discard();
  const std::string& path() const { return path_; }

  // Start-up, before the special buffers exist: removes stale temporaries, looks for an
  // orphan and offers it. False when the user chose Quit.
  bool OfferRecovery(App& app);
  // After the special buffers exist: windows for the recovered buffers, the new checkpoint and
  // the result message. False when nothing was recovered.
  bool FinishRecovery(App& app);

 private:
  bool Create(App& app, std::string* reason);

  std::string path_;
  UniqueFd fd_;  // holds the exclusive lock for the whole run
  bool failureShown_ = false;
  // Set by OfferRecovery after a successful read, for FinishRecovery.
  std::vector<std::pair<int32_t, FileBuffer*>> recovered_;  // entry identity, buffer
  std::vector<StateWindowEntry> windows_;
  std::string currentBuffer_;
  std::string projectFile_;  // the project open when the checkpoint was written
  std::vector<std::string> staleFiles_;
  std::string orphanPath_;
  bool recoveredSession_ = false;
};

// Names of our own temporary files: "TF" and six letters or digits, optionally ending in
// ".RCO" or ".RCO.new".
bool IsOwnTemporaryName(const std::string& name);

// The state of this run as a workspace or recovery file would hold it; names are made relative
// to `folder` when they lie in it or below it. `syncFiles` receives the disk files the stored
// runs point into.
StateFile CaptureState(App& app, StateKind kind, const std::string& folder,
                       std::vector<int>* syncFiles = nullptr);

}  // namespace codalith
