#pragma once
// The per-project lock that keeps other instances of the program out of an open project.
//
// Each open project holds an exclusive flock on the file N.lock beside its record files for as
// long as it is open. flock belongs to the open file description, so the kernel drops it when
// the holder closes the file or dies: a crash never leaves a project locked, as a named
// semaphore would. The lock file itself is left in place (removing it would let a second
// instance lock a fresh inode while the first still holds the old one); Remove Project...
// deletes it with the database files.
//
// Within one process a project is opened once and counted (OpenDatabase), so the lock is taken
// once per name.

#include <string>
#include <string_view>

namespace codalith {

// N.lock for the project named N.
std::string ProjectLockPath(std::string_view name);

// Takes the lock of project `name`. When another instance holds it: "Project %s is already
// open by another Codalith instance. It cannot be opened." and false. A lock file that cannot
// be created (a read-only folder holds a read-only project) does not stop the open.
bool LockProject(const std::string& name);
void UnlockProject(const std::string& name);

// Installs LockProject/UnlockProject as the database's lock hooks.
void InstallProjectLock();

}  // namespace codalith
