/*
 * Opens lock files through the program-wide FileSystem and hands lock requests to it; Open picks
 * the creation mode from Access.
 */
#include "platform/lock_file.h"

#include <cerrno>

namespace codalith {

int LockFile::Open(const std::string& path, Access access) {
  FileSystem& fs = CurrentFileSystem();
  int error = 0;
  fd_ = fs.OpenOwned(path, access == Access::Private ? OpenHow::CreatePrivate : OpenHow::Create,
                     &error);
  // Only permission-type errors lead to the read-only retry, whose error then replaces the first.
  if (!fd_.valid() && access == Access::Shared &&
      (error == -EACCES || error == -EROFS || error == -EPERM))
    fd_ = fs.OpenOwned(path, OpenHow::Read, &error);
  return fd_.valid() ? 0 : error;
}

int LockFile::Lock(LockHow how, LockWait wait) {
  if (!fd_.valid()) return -EBADF;
  return CurrentFileSystem().Lock(fd_.get(), how, wait);
}

}  // namespace codalith
