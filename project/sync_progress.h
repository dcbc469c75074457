#pragma once
// How a long project operation reports and gives way. In the foreground it shows a progress
// box whose Cancel stops it; in the background (the idle work) it writes to the status bar
// and stops as soon as user input is pending. Texts are shown at most every 125 ms, so that
// tens of thousands of files do not cost as many repaints.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace codalith {

struct App;

class SyncProgress {
 public:
  SyncProgress(App& app, bool background, std::string_view title);
  ~SyncProgress();
  SyncProgress(const SyncProgress&) = delete;
  SyncProgress& operator=(const SyncProgress&) = delete;

  // Asked every few files: false when the operation should stop (Cancel, or input pending).
  bool Poll(size_t done, size_t total);
  // The text for the current item.
  void Show(std::string_view text);
  bool cancelled() const { return cancelled_; }

 private:
  App& app_;
  bool background_;
  bool cancelled_ = false;
  uint64_t lastShownMs_ = 0;
  bool shownOnce_ = false;
  int percent_ = 0;
  std::string text_;
};

}  // namespace codalith
