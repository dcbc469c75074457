// The alert sounds: the tones of each kind, and the quiet counter that keeps every kind silent.

#include "base/alert_sound.h"

#include <gtest/gtest.h>

#include "app/batch_frontend.h"
#include "base/alerts.h"

namespace codalith {
namespace {

// SoundSteps lists the tones of a sound kind, each with the pause before it. Kind 11 plays two
// tones 166 ms apart; each kind in the last list plays nothing.
TEST(AlertSound, EachKindPlaysItsTones) {
  using Steps = std::vector<std::pair<Tone, int32_t>>;
  auto steps = [](int kind) {
    Steps out;
    for (const SoundStep& s : SoundSteps(kind)) out.emplace_back(s.tone, s.pauseBeforeMs);
    return out;
  };
  const Steps error{{Tone::Error, 0}}, exclamation{{Tone::Exclamation, 0}};
  for (int kind : {3, 4, 5}) EXPECT_EQ(steps(kind), error) << kind;
  for (int kind : {6, 12}) EXPECT_EQ(steps(kind), exclamation) << kind;
  EXPECT_EQ(steps(11), (Steps{{Tone::Plain, 0}, {Tone::Exclamation, 166}}));
  EXPECT_EQ(steps(13), (Steps{{Tone::Plain, 0}}));
  for (int kind : {0, 1, 2, 7, 8, 9, 10, 14}) EXPECT_TRUE(steps(kind).empty()) << kind;
}

// QuietAlerts scopes nest as a counter: sounds in either scope are dropped, and only the warning
// played after the outer scope ends is recorded.
TEST(AlertSound, NothingPlaysWhileQuietAndTheCounterNests) {
  BatchFrontend frontend{BatchFrontend::Output::Record};
  SetFrontend(&frontend);
  {
    QuietAlerts outer;
    {
      QuietAlerts inner;
      PlaySound(kSoundWarning);
    }
    PlaySound(kSoundError);
    EXPECT_TRUE(AlertsQuiet());
  }
  EXPECT_FALSE(AlertsQuiet());
  PlaySound(kSoundWarning);
  // The front end is detached before the local frontend goes out of scope, so no pointer to it is
  // left behind.
  SetFrontend(nullptr);
  EXPECT_EQ(frontend.lines, std::vector<std::string>{"beep: 3"});
}

}  // namespace
}  // namespace codalith
