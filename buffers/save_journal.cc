#include "buffers/save_journal.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

#include "base/alerts.h"
#include "base/format.h"
#include "buffers/line_store.h"
#include "platform/file_io.h"
#include "platform/fs_util.h"
#include "storage/disk_file_table.h"

namespace codalith {
namespace {

constexpr const char* kTemplate = "TFXXXXXX";

struct Recorded {
  uint64_t device = 0;
  uint64_t inode = 0;
  std::string path;
};

// One record: "<device> <inode> <length of path> <path>\n".
std::string EncodeRecord(const Recorded& r) {
  return Format("%llu %llu %zu ", static_cast<unsigned long long>(r.device),
                static_cast<unsigned long long>(r.inode), r.path.size()) +
         r.path + "\n";
}

bool ReadNumber(std::string_view& in, uint64_t* out) {
  auto [end, ec] = std::from_chars(in.data(), in.data() + in.size(), *out);
  if (ec != std::errc() || end == in.data() || end == in.data() + in.size() || *end != ' ')
    return false;
  in.remove_prefix(static_cast<size_t>(end - in.data()) + 1);
  return true;
}

// The records of a journal, up to the first one that is damaged (a crash while one was being
// written leaves a partial last record).
std::vector<Recorded> DecodeRecords(std::string_view in) {
  std::vector<Recorded> out;
  while (!in.empty()) {
    Recorded r;
    uint64_t length = 0;
    if (!ReadNumber(in, &r.device) || !ReadNumber(in, &r.inode) || !ReadNumber(in, &length)) break;
    if (length == 0 || length >= in.size() || in[length] != '\n') break;
    r.path = std::string(in.substr(0, length));
    in.remove_prefix(length + 1);
    out.push_back(std::move(r));
  }
  return out;
}

// Deletes the recorded file when it provably still is the one this program made.
bool RemoveRecorded(const Recorded& r) {
  FileSystem& fs = CurrentFileSystem();
  if (r.path.empty() || r.path[0] != '/' || r.path.find('\0') != std::string::npos ||
      AbsolutePath(r.path, "/") != r.path ||
      !IsOwnNumberedName(BaseName(r.path), kSaveTemporaryExtension))
    return false;
  FileStat st;
  if (fs.LinkStat(r.path, &st) != 0 || st.link || !st.regular || st.device != r.device ||
      st.inode != r.inode)
    return false;
  UniqueFd fd = fs.OpenOwned(r.path, OpenHow::Read);
  FileStat held;
  if (!fd.valid() || fs.FStat(fd.get(), &held) != 0 || held.device != r.device ||
      held.inode != r.inode || fs.Lock(fd.get(), LockHow::Exclusive) != 0)
    return false;
  return fs.Unlink(r.path) == 0;
}

bool NotBefore(int64_t sec, int64_t nsec, int64_t sinceSec, int64_t sinceNsec) {
  return sec != sinceSec ? sec > sinceSec : nsec >= sinceNsec;
}

// A save about to make a temporary in `r.path` (a folder) records that first: a crash between
// the temporary's creation and its own record leaves it empty and unrecorded. Such a file is
// deleted when it has our name pattern, is a plain empty file nobody holds locked (a running
// save holds its temporaries) and was made no earlier than the journal was last written.
int RemoveUnrecorded(const Recorded& r, const FileStat& journal) {
  FileSystem& fs = CurrentFileSystem();
  if (r.path.empty() || r.path[0] != '/' || r.path.find('\0') != std::string::npos ||
      AbsolutePath(r.path, "/") != r.path)
    return 0;
  std::vector<DirEntry> names;
  if (fs.ListDirectory(r.path, &names) != 0) return 0;
  int removed = 0;
  for (const DirEntry& e : names) {
    if (e.kind != EntryKind::File || e.link || !IsOwnNumberedName(e.name, kSaveTemporaryExtension))
      continue;
    const std::string path = JoinPath(r.path, e.name);
    UniqueFd fd = fs.OpenOwned(path, OpenHow::Read);
    FileStat st;
    if (!fd.valid() || fs.FStat(fd.get(), &st) != 0 || !st.regular || st.size != 0 ||
        !NotBefore(st.ctimeSec, st.ctimeNsec, journal.mtimeSec, journal.mtimeNsec) ||
        fs.Lock(fd.get(), LockHow::Exclusive) != 0)
      continue;
    FileStat named;
    if (fs.LinkStat(path, &named) == 0 && !named.link && named.device == st.device &&
        named.inode == st.inode && fs.Unlink(path) == 0)
      ++removed;
  }
  return removed;
}

}  // namespace

bool IsOwnNumberedName(const std::string& name, const std::string& extension) {
  if (name.size() != 8 + extension.size() || name.compare(0, 2, "TF") != 0 ||
      name.compare(8, std::string::npos, extension) != 0)
    return false;
  return std::all_of(name.begin() + 2, name.begin() + 8,
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

SaveJournal::SaveJournal(const std::string& folder) : folder_(folder) {
  if (folder_.empty()) return;
  AlertSuppression quiet;
  journal_ = DiskFiles().NewTempFile(kTemplate, kSaveJournalExtension, folder_, nullptr);
}

SaveJournal::~SaveJournal() {
  if (journal_ != kNoDiskFile) DiskFiles().DiscardDiskFile(journal_);
}

int SaveJournal::NewTemporary(const std::string& directory) {
  // The folder first (inode 0): a crash before the temporary's own record still finds it.
  Append(0, 0, AbsolutePath(directory, "/"));
  const int file = DiskFiles().NewTempFile(kTemplate, kSaveTemporaryExtension, directory, nullptr);
  if (file != kNoDiskFile) Record(file);
  return file;
}

void SaveJournal::Record(int file) {
  if (journal_ == kNoDiskFile) return;
  const DiskFile* f = DiskFiles().Get(file);
  FileStat st;
  if (!f || CurrentFileSystem().FStat(f->fd.get(), &st) != 0) return;
  Append(st.device, st.inode, DiskFiles().filePath(file));
}

void SaveJournal::Append(uint64_t device, uint64_t inode, const std::string& path) {
  if (journal_ == kNoDiskFile) return;
  const std::string record = EncodeRecord({device, inode, path});
  AlertSuppression quiet;
  if (!DiskFiles().SeekDiskFileFromEnd(journal_, 0) ||
      DiskFiles().WriteBytes(journal_, record.data(), static_cast<uint32_t>(record.size())) !=
          static_cast<int64_t>(record.size()) ||
      !DiskFiles().FlushDiskFile(journal_, /*sync=*/true)) {
    // A journal that cannot be written protects nothing more; the save goes on without it.
    DiskFiles().DiscardDiskFile(journal_);
    journal_ = kNoDiskFile;
  }
}

std::string SaveJournalFolder() {
  const int scratch = ScratchFile();
  return scratch == kNoDiskFile ? std::string() : DirName(DiskFiles().filePath(scratch));
}

int RemoveStaleSaveTemporaries(const std::string& folder) {
  FileSystem& fs = CurrentFileSystem();
  std::vector<DirEntry> names;
  if (folder.empty() || fs.ListDirectory(folder, &names) != 0) return 0;
  int removed = 0;
  for (const DirEntry& e : names) {
    if (e.kind != EntryKind::File || e.link || !IsOwnNumberedName(e.name, kSaveJournalExtension))
      continue;
    const std::string path = JoinPath(folder, e.name);
    UniqueFd fd = fs.OpenOwned(path, OpenHow::ReadWrite);
    // A journal held by a running instance belongs to a save in progress.
    if (!fd.valid() || fs.Lock(fd.get(), LockHow::Exclusive) != 0) continue;
    std::string bytes;
    FileStat st;
    if (fs.FStat(fd.get(), &st) != 0 || !st.regular || st.size > (1u << 20)) continue;
    bytes.resize(st.size);
    if (st.size > 0 &&
        fs.ReadAt(fd.get(), bytes.data(), bytes.size(), 0) != static_cast<int64_t>(bytes.size()))
      continue;
    for (const Recorded& r : DecodeRecords(bytes)) {
      if (r.inode == 0)
        removed += RemoveUnrecorded(r, st);
      else if (RemoveRecorded(r))
        ++removed;
    }
    fs.Unlink(path);
  }
  return removed;
}

}  // namespace codalith
