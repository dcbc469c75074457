#pragma once
// Telling whether another instance runs on the same program directory. Every instance holds a
// shared flock on the lock file for its whole run; a starting instance that can take the lock
// exclusively for a moment is the only one. The kernel drops the lock when a process dies, so
// a crash never leaves a stale "other instance".

#include <string>

namespace codalith {

class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Opens (creating) the lock file and takes the shared lock. False when the file cannot be
  // opened or locked; `first` tells whether no other instance held it.
  bool Acquire(const std::string& path, bool* first);
  void Release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace codalith
