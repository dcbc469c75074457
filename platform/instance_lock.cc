#include "platform/instance_lock.h"

namespace codalith {

bool InstanceLock::Acquire(const std::string& path, bool* first) {
  Release();
  if (file_.Open(path, LockFile::Access::Private) != 0) return false;
  // Exclusive for a moment only when no other instance holds its shared lock.
  const bool alone = file_.Lock(LockHow::Exclusive, LockWait::Never) == 0;
  // Downgrade (or wait for a starting neighbour's moment of exclusivity to pass).
  if (file_.Lock(LockHow::Shared, LockWait::UntilFree) != 0) {
    file_.Close();
    return false;
  }
  if (first) *first = alone;
  return true;
}

}  // namespace codalith
