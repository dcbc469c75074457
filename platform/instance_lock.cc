#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace codalith {

InstanceLock::~InstanceLock() {
  Release();
}

bool InstanceLock::Acquire(const std::string& path, bool* first) {
  Release();
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool alone = false;
  int r;
  while ((r = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (r == 0) alone = true;
  // Downgrade (or wait for a starting neighbour's moment of exclusivity to pass).
  while ((r = flock(fd, LOCK_SH)) != 0 && errno == EINTR) {
  }
  if (r != 0) {
    close(fd);
    return false;
  }
  fd_ = fd;
  if (first) *first = alone;
  return true;
}

void InstanceLock::Release() {
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
}

}  // namespace codalith
