#pragma once
// The numbered alert sounds: which tones each kind plays, and the quiet counter under which
// none plays. The front end turns tones into the desktop's sounds.

#include <cstdint>
#include <vector>

namespace codalith {

enum class Tone : uint8_t { Error, Exclamation, Plain };

struct SoundStep {
  Tone tone;
  int32_t pauseBeforeMs = 0;  // silence before this tone
};

// Kinds 3, 4 and 5: the error sound; 6 and 12: the exclamation sound; 11: a plain beep, 166 ms
// of silence, then the exclamation sound; 13: one plain beep. Every other kind (the progress
// box's opening 7 and closing 8 among them) is silent: no steps.
std::vector<SoundStep> SoundSteps(int kind);

// While a QuietAlerts lives, no alert sound plays (the counter nests).
class QuietAlerts {
 public:
  QuietAlerts();
  ~QuietAlerts();
  QuietAlerts(const QuietAlerts&) = delete;
  QuietAlerts& operator=(const QuietAlerts&) = delete;
};
bool AlertsQuiet();

}  // namespace codalith
