#include "buffers/edit_bracket.h"

#include <algorithm>
#include <vector>

#include "base/alerts.h"
#include "base/last_error.h"
#include "buffers/file_buffer.h"
#include "buffers/line_listener.h"
#include "buffers/line_store.h"
#include "buffers/line_store_detail.h"
#include "buffers/private_copy.h"
#include "buffers/undo.h"

namespace codalith {
namespace {

int g_open = 0;     // brackets open on all buffers
int g_failure = 0;  // the first failure recorded while brackets are open
QuietEditFailures* g_quiet = nullptr;

// The state of a buffer at its outermost BeginEdit, kept in memory as well: a failed edit
// must be rolled back even when the undo file cannot be read back (the failure that ended
// the edit may be the disk's), and while undo checkpoints are suspended there is no snapshot.
struct Fallback {
  FileBuffer* buffer;
  RunTable runs;
  LineTable lines;
  int32_t lineCount;
  uint32_t flags;
};
std::vector<Fallback> g_fallbacks;

void Report(int code) {
  AlertF(AlertKind::Error, "Operation failed: %s", EditFailureText(code));
  SetCommandFailed(true);
}

// Puts the buffer back as it was at its outermost BeginEdit.
void RollBack(FileBuffer& b) {
  AlertSuppression quiet;  // the failed edit is reported once, by EndEdit
  auto it = std::find_if(g_fallbacks.begin(), g_fallbacks.end(),
                         [&](const Fallback& f) { return f.buffer == &b; });
  if (b.special()) {
    detail::DropPending(b);
    ClearBuffer(b);
  } else if (b.undoSuspend == 0 && RestoreUndoSnapshot(b)) {
    // The snapshot BeginEdit took: text, marks and window state are back.
  } else if (it != g_fallbacks.end()) {
    detail::DropPending(b);
    detail::RunsChanged();
    b.runs = std::move(it->runs);
    b.lines = std::move(it->lines);
    b.lineCount = it->lineCount;
    NotifyLinesChanged(b, 0, b.lineCount > 0 ? b.lineCount - 1 : 0);
    b.flags = it->flags;
    // As RestoreUndoSnapshot would have: the checkpoint of this bracket is now the top.
    if (b.undoSuspend == 0 && b.undoPosition > 0) --b.undoPosition;
    NotifyBufferRestored(b);
    detail::DebugCheck(b);
  }
  if (it != g_fallbacks.end()) g_fallbacks.erase(it);
}

}  // namespace

const char* EditFailureText(int code) {
  switch (code) {
    case kEditTooManyLines:
      return "too many lines.";
    case kEditOutOfMemory:
      return "out of memory.";
    case kEditNotAllowed:
      return "operation not allowed.";
    case kEditUndoSpace:
      return "out of space for Undo.";
    case kEditMacroRunning:
      return "cannot modify the file buffer of a macro that is running.";
    case kEditDiskWrite:
      return "error writing to disk.";
    case kEditDiskRead:
      return "error reading from disk.";
    default:
      return "";
  }
}

void EditFailure(int code) {
  if (g_open > 0) {
    if (g_failure == 0) g_failure = code;
    return;
  }
  if (g_quiet) {
    g_quiet->Record(code);
    return;
  }
  Report(code);
}

int EditFailureRecorded() {
  return g_failure;
}

int OpenEditBrackets() {
  return g_open;
}

void ResetEditBrackets() {
  g_open = 0;
  g_failure = 0;
  g_fallbacks.clear();
}

bool BeginEdit(FileBuffer& b) {
  if (b.macroRunning) {
    EditFailure(kEditMacroRunning);
    return false;
  }
  if (b.editDepth > 0) {
    ++b.editDepth;
    ++g_open;
    return true;
  }
  if (g_open == 0) g_failure = 0;
  // The first edit waits for the buffer's private copy (private_copy.h), so that no undo
  // snapshot points into the user's file; a file that changed while it was copied is not
  // edited (the idle step reloads it or asks).
  if (!SettlePrivateCopy(b)) EditFailure(kEditNotAllowed);
  // A pending line that cannot be written fails the bracket before anything changed.
  if (EditFailureRecorded() != kEditOk || !WritePendingLine()) {
    if (g_open == 0) {
      int code = g_failure;
      g_failure = 0;
      Report(code);
    }
    return false;
  }
  if (!b.special()) {
    if (!TakeUndoCheckpoint(b)) {
      EditFailure(kEditUndoSpace);
      return false;
    }
    try {
      g_fallbacks.push_back({&b, b.runs, b.lines, b.lineCount, b.flags});
    } catch (const std::bad_alloc&) {
      RaiseLowMemory();
      EditFailure(kEditOutOfMemory);
      return false;
    }
  }
  ++b.editDepth;
  ++g_open;
  return true;
}

bool EndEdit(FileBuffer& b) {
  if (b.editDepth <= 0) return false;
  // The pending line is written while the bracket still counts, so a failure rolls back.
  WritePendingLine();
  --g_open;
  --b.editDepth;
  if (b.editDepth > 0) return g_failure == 0;
  if (g_failure == 0) {
    auto it = std::find_if(g_fallbacks.begin(), g_fallbacks.end(),
                           [&](const Fallback& f) { return f.buffer == &b; });
    if (it != g_fallbacks.end()) g_fallbacks.erase(it);
    return true;
  }
  RollBack(b);
  // Inside another buffer's bracket the failure stays recorded: that bracket rolls back too,
  // and the outermost one reports it once.
  if (g_open == 0) {
    int code = g_failure;
    g_failure = 0;
    Report(code);
  }
  return false;
}

QuietEditFailures::QuietEditFailures() : outer_(g_quiet) {
  g_quiet = this;
}

QuietEditFailures::~QuietEditFailures() {
  g_quiet = outer_;
}

EditBracket::EditBracket(FileBuffer& buffer)
    : buffer_(buffer), ok_(BeginEdit(buffer)), open_(ok_) {}

EditBracket::~EditBracket() {
  if (open_) EndEdit(buffer_);
}

bool EditBracket::End() {
  if (!open_) return false;
  open_ = false;
  return EndEdit(buffer_);
}

}  // namespace codalith
