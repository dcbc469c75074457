#pragma once
// Lock files: files that exist only to carry a flock. flock belongs to the open file, so the
// kernel drops the lock when the holder closes the file or dies: a crash never leaves a stale
// lock behind, as a named semaphore would. The file itself is left in place when the lock is
// dropped (removing it would let another process lock a fresh file of the same name while the
// first still holds the old one).
//
// The single-instance lock, each open project's lock and the command socket's start-up lock
// are all lock files; they differ only in where the file lives and how the lock is taken.

#include <string>

#include "platform/file_io.h"
#include "platform/unique_fd.h"

namespace codalith {

class LockFile {
 public:
  enum class Access {
    // The program's own folders: created with mode 0600, never through a symbolic link.
    Private,
    // Beside the user's files: created with the usual permissions; where the folder or the
    // file refuses writing, an existing file is opened for reading, which locks as well.
    Shared,
  };

  // Opens the lock file (closing one already open), creating it when missing: 0 or -errno.
  int Open(const std::string& path, Access access);
  // Takes, changes or drops the lock: 0, -EWOULDBLOCK when another holder's lock conflicts
  // and `wait` is Never, or -errno. Nothing open: -EBADF.
  int Lock(LockHow how, LockWait wait);
  // Closes the file, which drops the lock.
  void Close() { fd_.Close(); }
  bool isOpen() const { return fd_.valid(); }

 private:
  UniqueFd fd_;
};

}  // namespace codalith
