#include "project/parse_ahead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "parse/language.h"
#include "project/file_symbols.h"

namespace codalith {
namespace {

// Jobs a worker may run ahead of the main thread: enough to keep both busy, few enough that
// the texts waiting in memory stay small.
constexpr size_t kWindow = 64;

int& WorkerSetting() {
  static int workers = -1;
  return workers;
}

FileStat StatOf(const struct stat& st) {
  FileStat out;
  out.size = static_cast<uint64_t>(st.st_size);
  out.mtimeSec = st.st_mtim.tv_sec;
  out.mtimeNsec = st.st_mtim.tv_nsec;
  out.mode = st.st_mode;
  out.regular = S_ISREG(st.st_mode);
  return out;
}

}  // namespace

ParsedFile ReadAndParse(const std::string& path, const DocumentType& type,
                        const ParseRequest& request, bool parse) {
  ParsedFile out;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    out.error = errno;
    return out;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    out.error = S_ISDIR(st.st_mode) ? EISDIR : errno;
    close(fd);
    return out;
  }
  out.stamp = FileStampFromStat(StatOf(st));
  std::string text;
  text.resize(static_cast<size_t>(st.st_size));
  size_t have = 0;
  for (;;) {
    if (have == text.size()) text.resize(std::max<size_t>(text.size() * 2, 4096));
    ssize_t n = read(fd, text.data() + have, text.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out.error = errno;
      close(fd);
      return out;
    }
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  close(fd);
  text.resize(have);
  out.readOk = true;
  out.lines = std::make_unique<TextLines>(std::move(text));
  if (!parse) {
    out.parsed = true;
    return out;
  }
  BufferSymbols parsed;
  out.parsed = ParseBuffer(parsed, *out.lines, type, request) != ParseOutcome::Interrupted;
  if (out.parsed && parsed.list) out.symbols = DatabaseSymbols(*parsed.list);
  return out;
}

void SetParseWorkers(int count) {
  WorkerSetting() = count;
}

int ParseWorkers() {
  if (WorkerSetting() >= 0) return WorkerSetting();
  unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::min(cores, 2u));
}

ParseAhead::ParseAhead(std::vector<ParseJob> jobs, const DocumentTypeTable& table,
                       ParseRequest request)
    : jobs_(std::move(jobs)), table_(table), request_(std::move(request)) {
  request_.background = false;
  request_.inputPending = nullptr;
  request_.status = nullptr;
  done_.resize(jobs_.size());
  int workers = ParseWorkers();
  if (workers <= 0 || jobs_.size() < 2) return;
  // The keyword tables are built on first use; build them here, before any worker reads them.
  for (int i = 0; i < kLanguageCount; ++i) CurrentKeywordTable(static_cast<Language>(i));
  for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
}

ParseAhead::~ParseAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  advance_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void ParseAhead::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    advance_.wait(lock,
                  [this] { return stop_ || next_ >= jobs_.size() || next_ < taken_ + kWindow; });
    if (stop_ || next_ >= jobs_.size()) return;
    size_t i = next_++;
    lock.unlock();
    auto result = std::make_unique<ParsedFile>();
    const ParseJob& job = jobs_[i];
    if (!job.skip) *result = ReadAndParse(job.path, table_.Type(job.type), request_, job.parse);
    lock.lock();
    done_[i] = std::move(result);
    ready_.notify_all();
  }
}

ParsedFile ParseAhead::Take(size_t i) {
  ParsedFile out;
  if (i >= jobs_.size()) return out;
  if (workers_.empty()) {
    const ParseJob& job = jobs_[i];
    if (!job.skip) out = ReadAndParse(job.path, table_.Type(job.type), request_, job.parse);
    return out;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  if (taken_ < i) {
    // Jobs skipped by the caller are not waited for; the window moves past them.
    taken_ = i;
    advance_.notify_all();
  }
  ready_.wait(lock, [&] { return done_[i] != nullptr; });
  out = std::move(*done_[i]);
  done_[i].reset();
  taken_ = i + 1;
  lock.unlock();
  advance_.notify_all();
  return out;
}

}  // namespace codalith
