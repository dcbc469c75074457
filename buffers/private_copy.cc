/*
 * Copies buffers' backing files on worker threads and swaps each copy in. StartPrivateCopy puts a
 * CopyJob into a process-wide list; its worker calls CopyRange and then sets `done`.
 * FinishPrivateCopy joins the worker and checks the byte count. It then checks that the user's
 * file, seen through its own descriptor, still has the buffer's copyIdentity and copyStamp. If so,
 * it moves every buffer's runs from the user's file to the copy and closes the user's file.
 * Buffers whose file changed during the copy go into a second list, which FinishPrivateCopies
 * drains through HandleOutsideChange. CancelPrivateCopy takes a buffer out of both lists.
 */
#include "buffers/private_copy.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "base/alerts.h"
#include "base/last_error.h"
#include "buffers/failure_reason.h"
#include "buffers/file_load.h"
#include "buffers/line_store.h"
#include "buffers/outside_changes.h"
#include "platform/file_io.h"
#include "platform/file_stamp.h"
#include "storage/disk_file_table.h"

namespace codalith {
namespace {

// The worker writes `copied` before its release store of `done`, so the main thread reads `copied`
// only after an acquire load sees `done`, or after a join.
struct CopyJob {
  FileBuffer* buffer = nullptr;
  int user = kNoDiskFile;  // the user's file, the buffer's backing file meanwhile
  int copy = kNoDiskFile;  // the temporary file the copy goes to
  uint32_t size = 0;
  std::atomic<bool> done{false};
  int64_t copied = 0;  // what CopyRange answered
  std::thread worker;

  // Joining here keeps a worker from writing into a freed job, for example when the static list is
  // destroyed.
  ~CopyJob() {
    if (worker.joinable()) worker.join();
  }
};

std::vector<std::unique_ptr<CopyJob>>& Jobs() {
  static std::vector<std::unique_ptr<CopyJob>> jobs;
  return jobs;
}

// There is at most one job per buffer, because StartPrivateCopy refuses a buffer whose copy is
// pending.
std::vector<std::unique_ptr<CopyJob>>::iterator JobOf(const FileBuffer& b) {
  auto& jobs = Jobs();
  return std::find_if(jobs.begin(), jobs.end(),
                      [&](const std::unique_ptr<CopyJob>& j) { return j->buffer == &b; });
}

// Takes the buffer's job out of the list once its worker has ended.
std::unique_ptr<CopyJob> Join(std::vector<std::unique_ptr<CopyJob>>::iterator it) {
  std::unique_ptr<CopyJob> job = std::move(*it);
  Jobs().erase(it);
  // Once the worker is joined, `copied` is final and can be read without the flag.
  if (job->worker.joinable()) job->worker.join();
  return job;
}

// The buffer's lines that lay in the user's file lie at the same offsets in the copy; so do
// those of any buffer they were copied into.
void MoveRunsToCopy(int user, int copy) {
  // Every buffer is scanned, because lines copied into other buffers keep runs into the user's
  // file; any buffer whose runs moved has the line cursor forgotten.
  for (FileBuffer* b : AllFileBuffers()) {
    bool moved = false;
    for (LineRun& r : b->runs.entries())
      if (r.file() == user) {
        r.SetFile(copy);
        moved = true;
      }
    if (moved) ForgetLineCursor();
  }
  // The referenced mark moves to the copy, so a later DetachDiskFile of the copy still reaches
  // snapshots.
  if (DiskFiles().fileFlags(user) & kDfReferenced) DiskFiles().SetFlags(copy, kDfReferenced);
}

}  // namespace

bool StartPrivateCopy(FileBuffer& b) {
  const int user = b.backingFile;
  const DiskFile* f = DiskFiles().Get(user);
  // Nothing starts for a buffer with no disk file or backed by the scratch file, or for one
  // already copied or being copied.
  if (!f || user == ScratchFile() || (b.flags & kBufPrivateCopy) || PrivateCopyPending(b))
    return false;
  auto job = std::make_unique<CopyJob>();
  job->buffer = &b;
  job->user = user;
  job->size = DiskFiles().fileSize(user);
  job->copy = DiskFiles().NewTempFile("TFXXXXXX", std::nullopt, TempDirectory(), nullptr);
  // Nothing needs undoing yet, so a failed temp file just answers false.
  if (job->copy == kNoDiskFile) return false;
  const int from = f->fd.get();
  const int to = DiskFiles().Get(job->copy)->fd.get();
  FileSystem& fs = CurrentFileSystem();
  CopyJob* j = job.get();
  try {
    // The raw job pointer stays valid because the job object itself does not move when its
    // unique_ptr goes into the list.
    job->worker = std::thread([j, &fs, from, to] {
      j->copied = fs.CopyRange(from, to, j->size);
      j->done.store(true, std::memory_order_release);
    });
  } catch (const std::system_error&) {
    DiskFiles().DiscardDiskFile(job->copy);
    RecordError("", "", EAGAIN);
    return false;
  }
  Jobs().push_back(std::move(job));
  return true;
}

bool PrivateCopyPending(const FileBuffer& b) {
  return JobOf(b) != Jobs().end();
}

CopyOutcome FinishPrivateCopy(FileBuffer& b, bool wait) {
  auto it = JobOf(b);
  if (it == Jobs().end()) return CopyOutcome::kNone;
  // Without `wait`, a job that is still running stays in the list for a later call.
  if (!wait && !(*it)->done.load(std::memory_order_acquire)) return CopyOutcome::kRunning;
  std::unique_ptr<CopyJob> job = Join(it);
  // A negative answer carries the errno negated; a short copy is recorded as EIO.
  if (job->copied != static_cast<int64_t>(job->size)) {
    DiskFiles().DiscardDiskFile(job->copy);
    RecordError("", "", job->copied < 0 ? static_cast<int>(-job->copied) : EIO);
    return CopyOutcome::kFailed;
  }
  DiskFiles().NoteWrittenBehindCache(job->copy, job->size);
  // The version copied must be the version loaded: the identity through the descriptor the
  // buffer was loaded from (and the copy read) is still the one taken before the load.
  FileStat st;
  const bool same = CurrentFileSystem().FStat(DiskFiles().Get(job->user)->fd.get(), &st) == 0 &&
                    FileIdentityFromStat(st) == b.copyIdentity &&
                    FileStampFromStat(st) == b.copyStamp;
  // The copy is discarded and the buffer keeps reading the user's file.
  if (!same) {
    DiskFiles().DiscardDiskFile(job->copy);
    return CopyOutcome::kChangedOutside;
  }
  // Runs are moved before the user's file is closed, so no run is left pointing at a closed slot.
  MoveRunsToCopy(job->user, job->copy);
  DiskFiles().CloseDiskFile(job->user);
  b.backingFile = job->copy;
  b.flags |= kBufPrivateCopy;
  return CopyOutcome::kDone;
}

namespace {

// Files changed while they were copied, waiting for the idle step.
std::vector<FileBuffer*>& ChangedWhileCopied() {
  static std::vector<FileBuffer*> buffers;
  return buffers;
}

void Forget(FileBuffer* b) {
  auto& changed = ChangedWhileCopied();
  changed.erase(std::remove(changed.begin(), changed.end(), b), changed.end());
}

}  // namespace

// True when the buffer can go on: no copy, the copy done, or a failed copy reported. It is false
// while the buffer waits in the changed list, including from an earlier idle step.
bool SettlePrivateCopy(FileBuffer& b) {
  switch (FinishPrivateCopy(b, /*wait=*/true)) {
    case CopyOutcome::kChangedOutside:
      ChangedWhileCopied().push_back(&b);
      return false;
    case CopyOutcome::kFailed: {
      const int code = GetLastError().code;
      AlertF(AlertKind::Error, kMsgPrivateCopyFailed, b.name, FailureReason(code));
      return true;
    }
    default:
      return std::find(ChangedWhileCopied().begin(), ChangedWhileCopied().end(), &b) ==
             ChangedWhileCopied().end();
  }
}

void FinishPrivateCopies(bool wait, const FileOptions& options) {
  std::vector<FileBuffer*> buffers;
  // Buffers are collected first because FinishPrivateCopy erases jobs from the list being walked.
  for (const auto& job : Jobs()) buffers.push_back(job->buffer);
  for (FileBuffer* b : buffers) {
    const CopyOutcome outcome = FinishPrivateCopy(*b, wait);
    if (outcome == CopyOutcome::kChangedOutside) {
      ChangedWhileCopied().push_back(b);
    } else if (outcome == CopyOutcome::kFailed) {
      AlertF(AlertKind::Error, kMsgPrivateCopyFailed, b->name, FailureReason(GetLastError().code));
    }
  }
  std::vector<FileBuffer*> changed;
  // Swapping empties the list before the loop. Buffers freed in the meantime no longer appear
  // among the file buffers and are skipped.
  changed.swap(ChangedWhileCopied());
  for (FileBuffer* b : changed)
    if (std::find(AllFileBuffers().begin(), AllFileBuffers().end(), b) != AllFileBuffers().end())
      HandleOutsideChange(*b, /*background=*/false, /*remember=*/true, options);
}

void CancelPrivateCopy(FileBuffer& b) {
  // Forgetting comes first, so a buffer being freed is never handed to the idle step.
  Forget(&b);
  auto it = JobOf(b);
  if (it == Jobs().end()) return;
  std::unique_ptr<CopyJob> job = Join(it);
  DiskFiles().DiscardDiskFile(job->copy);
}

}  // namespace codalith
