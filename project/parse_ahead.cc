/*
 * Reads and parses files ahead of the main thread for ParseAhead, a bounded producer-consumer
 * queue. Workers claim jobs in order under mutex_ and drop their results into done_. Take, called
 * in increasing order, waits on ready_ for its slot and moves the result out. It then advances
 * taken_ and signals advance_, so workers held back by the window of kWindow jobs can go on. With
 * no workers, Take runs each job itself.
 */
#include "project/parse_ahead.h"

#include <algorithm>

#include "parse/language.h"
#include "platform/file_io.h"
#include "project/file_symbols.h"

namespace codalith {
namespace {

// Jobs a worker may run ahead of the main thread: enough to keep both busy, few enough that
// the texts waiting in memory stay small.
constexpr size_t kWindow = 64;

// -1 means unset; ParseWorkers then uses the processor count, capped at two.
int& WorkerSetting() {
  static int workers = -1;
  return workers;
}

}  // namespace

ParsedFile ReadAndParse(const std::string& path, const DocumentType& type,
                        const ParseRequest& request, bool parse) {
  ParsedFile out;
  std::string text;
  FileStat st;
  if (int rc = ReadFileContents(path, &text, &st); rc != 0) {
    // A failed read stores the negated return code and leaves readOk and parsed false.
    out.error = -rc;
    return out;
  }
  out.stamp = FileStampFromStat(st);
  out.readOk = true;
  out.lines = std::make_unique<TextLines>(std::move(text));
  if (!parse) {
    out.parsed = true;
    return out;
  }
  BufferSymbols parsed;
  // Only an interrupted parse counts as not parsed; symbols are converted only when the parser
  // produced a list.
  out.parsed = ParseBuffer(parsed, *out.lines, type, request) != ParseOutcome::Interrupted;
  if (out.parsed && parsed.list) out.symbols = DatabaseSymbols(*parsed.list);
  return out;
}

void SetParseWorkers(int count) {
  WorkerSetting() = count;
}

int ParseWorkers() {
  if (WorkerSetting() >= 0) return WorkerSetting();
  // hardware_concurrency may return 0, which gives no workers, so every job then runs inside Take.
  unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::min(cores, 2u));
}

ParseAhead::ParseAhead(std::vector<ParseJob> jobs, const DocumentTypeTable& table,
                       ParseRequest request)
    : jobs_(std::move(jobs)), table_(table), request_(std::move(request)) {
  // Workers cannot poll for input or report status, so those hooks are cleared and the foreground
  // mode is set.
  request_.background = false;
  request_.inputPending = nullptr;
  request_.status = nullptr;
  done_.resize(jobs_.size());
  int workers = ParseWorkers();
  // A single job gains nothing from threads; without them Take runs jobs inline.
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
    // A job is claimed only while it is fewer than kWindow ahead of the first untaken one; e.g.
    // with taken_ at 10, jobs up to 73 may be claimed.
    advance_.wait(lock,
                  [this] { return stop_ || next_ >= jobs_.size() || next_ < taken_ + kWindow; });
    if (stop_ || next_ >= jobs_.size()) return;
    size_t i = next_++;
    // The read and parse run unlocked, so workers overlap; only the claim and the hand-over hold
    // the lock.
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
  // Skipped jobs still get an empty result from a worker, so this wait ends for them too.
  ready_.wait(lock, [&] { return done_[i] != nullptr; });
  out = std::move(*done_[i]);
  done_[i].reset();
  // Moving taken_ past i makes room in the window; advance_ wakes the workers waiting for it.
  taken_ = i + 1;
  lock.unlock();
  advance_.notify_all();
  return out;
}

}  // namespace codalith
