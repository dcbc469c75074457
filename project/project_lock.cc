#include "project/project_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "base/alerts.h"
#include "project/project_db.h"

namespace codalith {
namespace {

// Project name -> descriptor holding its lock.
std::map<std::string, int>& Held() {
  static std::map<std::string, int> held;
  return held;
}

int OpenLockFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  return fd;
}

}  // namespace

std::string ProjectLockPath(std::string_view name) {
  std::string path(name);
  path += ".lock";
  return path;
}

bool LockProject(const std::string& name) {
  if (Held().count(name)) return true;
  int fd = OpenLockFile(ProjectLockPath(name));
  if (fd < 0) return true;  // nothing to lock with; the database files decide what opens
  int r;
  while ((r = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (r != 0) {
    bool busy = errno == EWOULDBLOCK;
    close(fd);
    if (!busy) return true;
    AlertF(AlertKind::Error,
           "Project %s is already open by another %s instance. It cannot be opened.", name,
           "Codalith");
    return false;
  }
  Held()[name] = fd;
  return true;
}

void UnlockProject(const std::string& name) {
  auto it = Held().find(name);
  if (it == Held().end()) return;
  close(it->second);
  Held().erase(it);
}

void InstallProjectLock() {
  ProjectLockHooks hooks;
  hooks.acquire = LockProject;
  hooks.release = UnlockProject;
  SetProjectLockHooks(std::move(hooks));
}

}  // namespace codalith
