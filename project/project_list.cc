/*
 * Manages the shared project directory file. Each public function opens it through a ListFile for
 * a single operation and closes it on return. Readers open it read-only and never repair it.
 * Changers rebuild a damaged free list or give up, and creators also create the file when it is
 * missing. Projects are found by full name or by bare name, and the trailing value holds the
 * current project's record number. The path override and the keep-last flag are process-wide
 * function-local statics.
 */
#include "project/project_list.h"

#include "base/alerts.h"
#include "base/directories.h"
#include "project/db_bytes.h"
#include "project/record_file.h"

namespace codalith {

using namespace dbbytes;

// The marker plus the 136-byte name field must make up the 140-byte record.
static_assert(4 + kMaxProjectNameLength + 1 == kProjectListRecordSize,
              "ProjectDirectoryRecord layout");

namespace {

std::string& ListPathOverride() {
  // An empty string means the default path under the program directory.
  static std::string path;
  return path;
}

bool& KeepLast() {
  static bool keep = false;
  return keep;
}

// Closes the directory file when it goes out of scope. Readers open it for reading only, so
// that finding a project writes nothing.
enum class ListUse { Read, Change, Create };
class ListFile {
 public:
  explicit ListFile(ListUse use) {
    std::string path = ProjectListPath();
    if (use == ListUse::Read) {
      file_ = OpenRecordFile(path, kProjectListMagic, kProjectListRecordSize, nullptr,
                             RecordAccess::ReadOnly);
      return;  // a damaged directory is read as it is; every walk is bounded
    }
    if (use == ListUse::Create) {
      bool created = false;
      file_ = OpenOrCreateRecordFile(path, kProjectListMagic, kProjectListRecordSize, &created);
      if (!file_)
        AlertF(AlertKind::Error, "Unable to create the project directory file: %s.", path);
    } else {
      file_ = OpenRecordFile(path, kProjectListMagic, kProjectListRecordSize);
    }
    // A damaged directory (a crash while it was being changed) only needs its free list.
    if (file_ && file_->Damaged() && !file_->RebuildFreeList()) {
      DiscardRecordFile(file_);
      file_ = nullptr;
    }
  }
  ~ListFile() {
    if (file_) CloseRecordFile(file_);
  }
  RecordFile* get() const { return file_; }

 private:
  RecordFile* file_ = nullptr;
};

std::string NameOf(std::span<const uint8_t> record) {
  // The name field starts at offset 4 and is at most 136 bytes long.
  return GetCString(record, 4, 136);
}

// Returns the first used record in record order that matches. A name without a slash also matches
// on bare name, so "app" finds a stored "/work/app"; a name with a slash must match exactly.
int32_t FindIn(RecordFile* f, std::string_view name) {
  bool bare = name.find('/') == std::string_view::npos;
  uint8_t buf[kProjectListRecordSize];
  for (int32_t rec = f->NextUsed(-1, buf); rec >= 0; rec = f->NextUsed(rec, buf)) {
    std::string stored = NameOf(buf);
    if (stored == name || (bare && ProjectBareName(stored) == name)) return rec;
  }
  return -1;
}

// Stores the record number as the 4-byte trailing value that ReadLastProject checks for.
bool WriteLastIn(RecordFile* f, int32_t rec) {
  uint8_t word[4];
  PutI32(word, 0, rec);
  return f->WriteTrailingValue(word);
}

}  // namespace

std::string ProjectListPath() {
  if (!ListPathOverride().empty()) return ListPathOverride();
  return ProgramDirectoryPath() + "/PROJECTS.DB";
}

void SetProjectListPath(std::string path) {
  ListPathOverride() = std::move(path);
}
void SetKeepLastProject(bool keep) {
  KeepLast() = keep;
}
bool KeepLastProject() {
  return KeepLast();
}

// Strips everything up to the last slash, then the extension after the last dot unless that dot
// starts the name. For example, "/a/b.c.prj" gives "b.c", while ".hidden" stays ".hidden".
std::string ProjectBareName(std::string_view name) {
  size_t slash = name.rfind('/');
  std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
  size_t dot = base.rfind('.');
  if (dot != std::string_view::npos && dot > 0) base = base.substr(0, dot);
  return std::string(base);
}

int32_t FindProjectRecord(std::string_view name) {
  ListFile f(ListUse::Read);
  return f.get() ? FindIn(f.get(), name) : -1;
}

int32_t AddProjectRecord(std::string_view name) {
  // Empty and over-long names are rejected before the file is opened, so nothing is created for
  // them.
  if (name.empty() || name.size() > kMaxProjectNameLength) return -1;
  ListFile f(ListUse::Create);
  if (!f.get()) return -1;
  int32_t rec = FindIn(f.get(), name);
  // An existing record is returned without moving the current-project marker.
  if (rec >= 0) return rec;
  uint8_t buf[kProjectListRecordSize] = {};
  PutCString(buf, 4, 136, name);
  rec = f.get()->Add(buf);
  if (rec < 0) return -1;
  // A failure to record the current project does not undo the add.
  if (!KeepLastProject()) WriteLastIn(f.get(), rec);
  return rec;
}

bool DeleteProjectRecord(int32_t rec) {
  ListFile f(ListUse::Change);
  if (!f.get() || rec < 0) return false;
  if (!f.get()->Delete(rec)) return false;
  // Clears the current-project marker only when it names the deleted record.
  if (ReadLastProject() == rec) WriteLastIn(f.get(), -1);
  return true;
}

std::optional<std::string> ProjectRecordName(int32_t rec) {
  ListFile f(ListUse::Read);
  uint8_t buf[kProjectListRecordSize];
  // Negative numbers, free slots and an unopenable file all answer nullopt.
  if (!f.get() || rec < 0 || !f.get()->ReadValid(rec, buf)) return std::nullopt;
  return NameOf(buf);
}

std::vector<std::pair<int32_t, std::string>> ListProjectRecords() {
  std::vector<std::pair<int32_t, std::string>> out;
  ListFile f(ListUse::Read);
  if (!f.get()) return out;
  uint8_t buf[kProjectListRecordSize];
  for (int32_t rec = f.get()->NextUsed(-1, buf); rec >= 0; rec = f.get()->NextUsed(rec, buf))
    out.emplace_back(rec, NameOf(buf));
  return out;
}

int32_t ReadLastProject() {
  ListFile f(ListUse::Read);
  if (!f.get()) return -1;
  uint8_t word[4];
  uint32_t length = 0;
  // Anything other than a 4-byte value, including a value that was never written, reads as no
  // project.
  if (!f.get()->ReadTrailingValue(word, &length) || length != 4) return -1;
  return GetI32(word, 0);
}

bool WriteLastProject(int32_t rec) {
  // Uses Create, so recording the current project can create the directory file.
  ListFile f(ListUse::Create);
  return f.get() && WriteLastIn(f.get(), rec);
}

}  // namespace codalith
