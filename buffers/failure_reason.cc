/*
 * Turns an errno value into a short reason a user can act on. Related codes share one message, and
 * any other code falls back to the C library's strerror text.
 */
#include "buffers/failure_reason.h"

#include <cerrno>
#include <cstring>

namespace codalith {

std::string FailureReason(int error) {
  // Negating lets a negated code such as -ENOSPC from a system-call wrapper reach the same case as
  // ENOSPC.
  if (error < 0) error = -error;
  switch (error) {
    case 0:
      return "Unknown error";
    case ENOSPC:
    case EDQUOT:
      return "No space left on the disk";
    case EACCES:
    case EPERM:
      return "Permission denied";
    case EROFS:
      return "Read-only file system";
    case ENOENT:
    case ENOTDIR:
      return "The folder does not exist";
    case EISDIR:
      return "Not a regular file";
    case ETXTBSY:
    case EBUSY:
      return "The file is busy";
    default: {
      std::string text = std::strerror(error);
      return text.empty() ? "Unknown error" : text;
    }
  }
}

}  // namespace codalith
