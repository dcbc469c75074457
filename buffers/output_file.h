#pragma once
// Output files: the buffer a command writes its output into (Save Selection, the symbol list,
// reports, captured command output). An open buffer of that name is reused after asking
// whether to replace or append to its text; otherwise a new empty buffer is made, even when a
// file of that name exists on disk (the command's output replaces it when saved).

#include <string>

#include "buffers/file_buffer.h"

namespace codalith {

inline constexpr const char* kMsgCannotUseCurrent = "Cannot use the current file.";
inline constexpr const char* kMsgReplaceOrAppend =
    "%s already contains text.\nReplace it or Append to it?";

struct OutputFileRequest {
  std::string name;           // as given: a bare name goes into `defaultFolder`
  std::string defaultFolder;  // for a bare name: the open project's folder, else the working one
  std::string workingFolder;  // for a relative path with folders
  bool allowCurrent = false;  // the current buffer may receive the output
  const FileBuffer* current = nullptr;
};

// The buffer to write into, or nullptr (refused or cancelled). The question about an open
// buffer with text takes Yes as Replace (the text is cleared), No as Append and Cancel as
// Cancel.
// `created` (optional) tells whether the buffer was made for this output.
FileBuffer* OutputFileBuffer(const OutputFileRequest& request, bool* created = nullptr);

// Whether a buffer holds any text (a single empty line counts as none).
bool BufferHasText(const FileBuffer& buffer);

}  // namespace codalith
