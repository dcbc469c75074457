/*
 * Finds or makes the buffer a command's output goes into. The name is made absolute and an open
 * buffer of that path is reused: it is refused when it is the current buffer and that is not
 * allowed, and asked about when it holds text. Otherwise a new buffer is made, and only that case
 * sets `created`.
 */
#include "buffers/output_file.h"

#include "base/alerts.h"
#include "buffers/file_close.h"
#include "buffers/line_store.h"
#include "platform/fs_util.h"

namespace codalith {

bool BufferHasText(const FileBuffer& buffer) {
  if (buffer.lineCount == 0) return false;
  if (buffer.lineCount > 1) return true;
  return LineLength(buffer, 0) > 0;
}

FileBuffer* OutputFileBuffer(const OutputFileRequest& request, bool* created) {
  if (created) *created = false;
  if (request.name.empty()) return nullptr;
  // A name with no folder part resolves against defaultFolder; one with folders resolves against
  // workingFolder.
  const std::string path = AbsolutePath(
      request.name, DirName(request.name).empty() ? request.defaultFolder : request.workingFolder);
  if (FileBuffer* b = FindFileBuffer(path)) {
    if (b == request.current && !request.allowCurrent) {
      Alert(AlertKind::Error, kMsgCannotUseCurrent);
      return nullptr;
    }
    if (!BufferHasText(*b)) return b;
    switch (AlertF(AlertKind::YesNoCancel, kMsgReplaceOrAppend, path)) {
      case AlertButton::Yes:
        // Replace returns the buffer only when clearing it succeeds.
        return ClearBuffer(*b) ? b : nullptr;
      case AlertButton::No:
        return b;
      default:
        return nullptr;
    }
  }
  FileBuffer* fresh = NewFile(path);
  if (created) *created = fresh != nullptr;
  return fresh;
}

}  // namespace codalith
