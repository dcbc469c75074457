/*
 * Turns a FileStat from the program-wide FileSystem into a FileStamp (write time in 100-nanosecond
 * units, plus size) or a FileIdentity; the two getters stat a path and give nullopt on any
 * failure.
 */
#include "platform/file_stamp.h"

namespace codalith {

FileStamp FileStampFromStat(const FileStat& st) {
  // Whole units first, so that the sum cannot go negative for a time after 1601.
  constexpr int64_t kUnitsPerSecond = 10'000'000;
  constexpr int64_t kEpochSeconds = static_cast<int64_t>(kFileTimeUnixEpoch / kUnitsPerSecond);
  FileStamp stamp;
  int64_t seconds = st.mtimeSec + kEpochSeconds;
  if (seconds >= 0) {
    // Nanoseconds shrink to 100 ns units: 999,999,999 becomes 9,999,999, always below one second's
    // 10,000,000.
    stamp.time = static_cast<uint64_t>(seconds) * kUnitsPerSecond +
                 static_cast<uint64_t>(st.mtimeNsec / 100);
  }
  // Only the low 32 bits of the size are kept.
  stamp.size = static_cast<uint32_t>(st.size);
  return stamp;
}

FileIdentity FileIdentityFromStat(const FileStat& st) {
  return FileIdentity{st.device,    st.inode,    st.size,     st.mtimeSec,
                      st.mtimeNsec, st.ctimeSec, st.ctimeNsec};
}

std::optional<FileIdentity> GetFileIdentity(const std::string& path) {
  FileStat st;
  if (CurrentFileSystem().Stat(path, &st) != 0) return std::nullopt;
  return FileIdentityFromStat(st);
}

std::optional<FileStamp> GetFileStamp(const std::string& path) {
  FileStat st;
  if (CurrentFileSystem().Stat(path, &st) != 0) return std::nullopt;
  return FileStampFromStat(st);
}

}  // namespace codalith
