#pragma once
// The edit bracket: every change to a buffer happens between BeginEdit and EndEdit. The
// outermost BeginEdit on a buffer takes an undo checkpoint (undo.h); when anything inside the
// bracket fails, the outermost EndEdit puts the buffer back exactly as it was (the Clipboard
// and Scratch buffers are emptied instead) and shows "Operation failed: %s" once.

#include <cstdint>

namespace codalith {

struct FileBuffer;

enum EditFailureCode : int {
  kEditOk = 0,
  kEditTooManyLines = 1,
  kEditOutOfMemory = 2,
  kEditNotAllowed = 3,
  kEditUndoSpace = 4,
  kEditMacroRunning = 5,
  kEditDiskWrite = 6,  // the scratch file could not take the bytes (full disk, 4 GB, error)
  kEditDiskRead = 7,   // a line's bytes could not be read
};

// The text shown after "Operation failed: ".
const char* EditFailureText(int code);

bool BeginEdit(FileBuffer& buffer);
bool EndEdit(FileBuffer& buffer);
// Records the failure of the edit in progress (the first one counts). Outside any bracket it
// is reported at once and the command is marked failed.
void EditFailure(int code);
int EditFailureRecorded();
// Open brackets on all buffers.
int OpenEditBrackets();
// Resets the bracket state (tests, ShutdownLineStore).
void ResetEditBrackets();

// While one is alive, failures outside any bracket are kept (code()) instead of reported:
// for callers that report a failure in their own words.
class QuietEditFailures {
 public:
  QuietEditFailures();
  ~QuietEditFailures();
  QuietEditFailures(const QuietEditFailures&) = delete;
  QuietEditFailures& operator=(const QuietEditFailures&) = delete;
  int code() const { return code_; }
  void Record(int code) {
    if (code_ == 0) code_ = code;
  }

 private:
  QuietEditFailures* outer_;
  int code_ = 0;
};

// BeginEdit for its lifetime; End() closes it and gives EndEdit's result. A bracket that was
// never ended is ended by the destructor.
class EditBracket {
 public:
  explicit EditBracket(FileBuffer& buffer);
  ~EditBracket();
  EditBracket(const EditBracket&) = delete;
  EditBracket& operator=(const EditBracket&) = delete;
  bool ok() const { return ok_; }
  bool End();

 private:
  FileBuffer& buffer_;
  bool ok_;
  bool open_;
};

}  // namespace codalith
