#include "platform/unique_fd.h"

#include <unistd.h>

#include <cerrno>

#include "platform/file_io.h"

namespace codalith {

int UniqueFd::Close() {
  const int fd = Release();
  if (fd < 0) return 0;
  if (by_ == CloseBy::FileSystem) return CurrentFileSystem().Close(fd);
  // Linux releases the descriptor even when close reports an error: never retried.
  return ::close(fd) == 0 ? 0 : -errno;
}

}  // namespace codalith
