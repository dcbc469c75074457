/*
 * Keeps one LockFile per locked project name in a process-wide map, and UnlockProject lets go by
 * erasing that name's entry. LockProject answers true for names already held and whenever locking
 * fails for a reason other than another holder. Only an EWOULDBLOCK refusal stops the open.
 */
#include "project/project_lock.h"

#include <cerrno>
#include <map>

#include "base/alerts.h"
#include "platform/lock_file.h"
#include "project/project_db.h"

namespace codalith {
namespace {

// Project name -> the lock file holding its lock.
std::map<std::string, LockFile>& Held() {
  static std::map<std::string, LockFile> held;
  return held;
}

}  // namespace

std::string ProjectLockPath(std::string_view name) {
  std::string path(name);
  path += ".lock";
  return path;
}

bool LockProject(const std::string& name) {
  if (Held().count(name)) return true;
  LockFile file;
  // Nothing to lock with: the database files decide what opens.
  if (file.Open(ProjectLockPath(name), LockFile::Access::Shared) != 0) return true;
  if (int rc = file.Lock(LockHow::Exclusive, LockWait::Never); rc != 0) {
    if (rc != -EWOULDBLOCK) return true;
    AlertF(AlertKind::Error,
           "Project %s is already open by another %s instance. It cannot be opened.", name,
           "Codalith");
    return false;
  }
  // Moving the file into the map keeps its descriptor, and so the lock, alive beyond this call.
  Held().emplace(name, std::move(file));
  return true;
}

void UnlockProject(const std::string& name) {
  Held().erase(name);
}

void InstallProjectLock() {
  ProjectLockHooks hooks;
  hooks.acquire = LockProject;
  hooks.release = UnlockProject;
  SetProjectLockHooks(std::move(hooks));
}

}  // namespace codalith
