#pragma once
// Message boxes, status-bar text and sounds, as every module of the core reaches them.
// The program-wide front end is set once at start-up (and by tests); until then a silent
// headless one answers with default buttons.

#include <string>
#include <string_view>

#include "base/format.h"
#include "base/frontend.h"

namespace codalith {

void SetFrontend(Frontend* frontend);  // nullptr restores the silent default
Frontend& CurrentFrontend();

// Shows a box of the given kind with the caption "Codalith". Information and error boxes are
// not shown (and answer OK) while an AlertSuppression is alive or background idle work runs.
// Error boxes sound the error beep first.
AlertButton Alert(AlertKind kind, std::string_view text, bool defaultNo = false);

template <typename... Args>
AlertButton AlertF(AlertKind kind, std::string_view format, const Args&... args) {
  return Alert(kind, Format(format, args...));
}

// Raises the suppression counter for its lifetime.
class AlertSuppression {
 public:
  AlertSuppression();
  ~AlertSuppression();
  AlertSuppression(const AlertSuppression&) = delete;
  AlertSuppression& operator=(const AlertSuppression&) = delete;
};

// Set by the main loop while idle work runs in the background.
void SetBackgroundWork(bool running);
bool InBackgroundWork();

// The numbered alert sounds (base/alert_sound.h); the warning beep is sound 3, the error beep
// sound 5. Nothing plays while a QuietAlerts lives.
constexpr int kSoundWarning = 3;
constexpr int kSoundError = 5;
void PlaySound(int sound);

// Status-bar message (the short result texts of operations).
void ShowStatus(std::string_view text);
template <typename... Args>
void ShowStatusF(std::string_view format, const Args&... args) {
  ShowStatus(Format(format, args...));
}

}  // namespace codalith
