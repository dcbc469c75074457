#pragma once
// Why a file operation failed, in words a user can act on: "No space left on the disk" says
// what to do, an error number does not. Every message about a failed open, save or backup
// names its reason with this.

#include <string>

namespace codalith {

// EISDIR stands for anything that is not a regular file (a folder, a pipe, a device).
inline constexpr int kErrNotRegularFile = 21;  // EISDIR

// The reason for an errno value (positive or negative); 0 gives "Unknown error".
std::string FailureReason(int error);

}  // namespace codalith
