#pragma once
// A file's identity for change detection: its last-write time and its size. Stored files
// keep it as 12 bytes (the time, then the size); two stamps are equal when both parts are.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_io.h"

namespace codalith {

struct FileStamp {
  uint64_t time = 0;  // last write, in 100 ns units since 1601-01-01 00:00 UTC
  uint32_t size = 0;  // the low 32 bits of the length (files of 4 GB or more are never opened)

  bool operator==(const FileStamp&) const = default;
};

// 100 ns units between 1601-01-01 and 1970-01-01 (the epoch of stat).
inline constexpr uint64_t kFileTimeUnixEpoch = 116'444'736'000'000'000ULL;

// What tells one version of a file from another beyond its stamp: another program can rewrite
// a file and give it back its size and modification time (touch -r, cp -p, rsync -t, tar), but
// not its change time, and a file replaced by a new one has another inode. Held in memory only.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t mtimeSec = 0;
  int64_t mtimeNsec = 0;
  int64_t ctimeSec = 0;
  int64_t ctimeNsec = 0;

  bool operator==(const FileIdentity&) const = default;
};

FileIdentity FileIdentityFromStat(const FileStat& st);
// The identity of the file at `path` (a symbolic link followed), or nullopt.
std::optional<FileIdentity> GetFileIdentity(const std::string& path);

// The one conversion from the platform's stat result. Times before 1601 become 0.
FileStamp FileStampFromStat(const FileStat& st);

// The stamp of the file at `path`, or nullopt when it cannot be looked at.
std::optional<FileStamp> GetFileStamp(const std::string& path);

}  // namespace codalith
