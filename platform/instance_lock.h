#pragma once
// Telling whether another instance runs on the same program directory. Every instance holds a
// shared flock on the lock file for its whole run; a starting instance that can take the lock
// exclusively for a moment is the only one. The kernel drops the lock when a process dies, so
// a crash never leaves a stale "other instance".

#include <string>

#include "platform/lock_file.h"

namespace codalith {

class InstanceLock {
 public:
  // Opens (creating) the lock file and takes the shared lock. False when the file cannot be
  // opened or locked; `first` tells whether no other instance held it.
  bool Acquire(const std::string& path, bool* first);
  void Release() { file_.Close(); }
  bool held() const { return file_.isOpen(); }

 private:
  LockFile file_;
};

}  // namespace codalith
