/*
 * Reports a long operation's progress either in a frontend progress box or on the status bar, and
 * remembers a cancel. The box exists only in the foreground, opened by the constructor and closed
 * by the destructor. Poll answers whether to go on, and once cancelled it keeps answering false.
 * Show sends at most one text per kShowEveryMs.
 */
#include "project/sync_progress.h"

#include "base/alerts.h"
#include "base/frontend.h"
#include "core/app.h"
#include "core/main_loop.h"

namespace codalith {
namespace {

constexpr uint64_t kShowEveryMs = 125;

}  // namespace

SyncProgress::SyncProgress(App& app, bool background, std::string_view title)
    : app_(app), background_(background) {
  if (!background_) app_.frontend.ProgressBegin(title);
}

SyncProgress::~SyncProgress() {
  if (!background_) app_.frontend.ProgressEnd();
}

bool SyncProgress::Poll(size_t done, size_t total) {
  if (cancelled_) return false;
  if (background_) {
    cancelled_ = app_.loop && app_.loop->InputPending();
    return !cancelled_;
  }
  // Integer percent, e.g. 3 of 8 gives 300 / 8 = 37; a zero total gives 0 instead of dividing by
  // zero.
  percent_ = total ? static_cast<int>(done * 100 / total) : 0;
  cancelled_ = !app_.frontend.ProgressTick(text_, percent_);
  return !cancelled_;
}

void SyncProgress::Show(std::string_view text) {
  uint64_t now = app_.clock.NowMs();
  // The first text always shows; a later one arriving, say, 100 ms after the last is dropped.
  if (shownOnce_ && now - lastShownMs_ < kShowEveryMs) return;
  shownOnce_ = true;
  lastShownMs_ = now;
  text_ = std::string(text);
  if (background_) {
    ShowStatus(text_);
  } else if (!app_.frontend.ProgressTick(text_, percent_)) {
    cancelled_ = true;
  }
}

}  // namespace codalith
