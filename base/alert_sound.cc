#include "base/alert_sound.h"

namespace codalith {
namespace {
// One process shows one front end; the quiet counter is its, like the alert suppression.
int g_quiet = 0;
}  // namespace

std::vector<SoundStep> SoundSteps(int kind) {
  switch (kind) {
    case 3:
    case 4:
    case 5:
      return {{Tone::Error}};
    case 6:
    case 12:
      return {{Tone::Exclamation}};
    case 11:
      return {{Tone::Plain}, {Tone::Exclamation, 166}};
    case 13:
      return {{Tone::Plain}};
    default:
      return {};
  }
}

QuietAlerts::QuietAlerts() {
  ++g_quiet;
}
QuietAlerts::~QuietAlerts() {
  --g_quiet;
}
bool AlertsQuiet() {
  return g_quiet > 0;
}

}  // namespace codalith
