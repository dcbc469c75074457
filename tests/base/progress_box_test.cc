// The progress box as a toolkit dialog, answered by a script: its form, the text and the bar,
// the interval between updates, and Cancel, which marks the box without closing it.

#include "base/progress_box.h"

#include <gtest/gtest.h>

#include "app/batch_frontend.h"
#include "base/alerts.h"
#include "base/dialog.h"
#include "platform/clock.h"

namespace codalith {
namespace {

class ProgressBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { SetFrontend(&frontend); }
  void TearDown() override { SetFrontend(nullptr); }
  BatchFrontend frontend{BatchFrontend::Output::Record};
  FakeClock clock;
};

TEST(ProgressBarText, FillsCellsByPercentClamped) {
  const std::string full = "\u2588", empty = "\u2591";
  auto bar = [&](int filled) {
    std::string s;
    for (int i = 0; i < kProgressBarCells; ++i) s += i < filled ? full : empty;
    return s;
  };
  for (auto [percent, filled] : std::vector<std::pair<int, int>>{{0, 0},
                                                                 {-5, 0},
                                                                 {50, kProgressBarCells / 2},
                                                                 {100, kProgressBarCells},
                                                                 {150, kProgressBarCells}})
    EXPECT_EQ(ProgressBarText(percent), bar(filled)) << percent;
}

TEST_F(ProgressBoxTest, TicksUpdateAtMostEveryIntervalAndCancelMarksWithoutClosing) {
  // Each pump plays the next answer naming the box: nothing, then Cancel, then Escape.
  ASSERT_TRUE(frontend.ExpectDialog("Synchronize", {}));
  ASSERT_TRUE(frontend.ExpectDialog("Synchronize", {"press Cancel"}));
  ProgressBox box("Synchronize", clock);
  Dialog& d = box.dialog();
  EXPECT_FALSE(d.modal());
  EXPECT_EQ(d.title(), "Synchronize");
  EXPECT_TRUE(box.Tick("file 1", 10));
  EXPECT_EQ(d.controlText(d.IndexOf(kProgressTextId)), "file 1");
  EXPECT_EQ(d.controlText(d.IndexOf(kProgressBarId)), ProgressBarText(10));
  EXPECT_EQ(d.GetControlRawValue(kProgressBarId), 10);

  // Within the interval: nothing drawn, nothing pumped (the Cancel answer waits).
  clock.Advance(kProgressIntervalMs - 1);
  EXPECT_TRUE(box.Tick("file 2", 20));
  EXPECT_EQ(d.controlText(d.IndexOf(kProgressTextId)), "file 1");
  clock.Advance(1);
  EXPECT_FALSE(box.Tick("file 3", -1));  // Cancel pressed while the tick pumped
  EXPECT_EQ(d.controlText(d.IndexOf(kProgressTextId)), "file 3");
  EXPECT_EQ(d.GetControlRawValue(kProgressBarId), 10) << "-1 leaves the bar";
  EXPECT_FALSE(d.ended());
  EXPECT_FALSE(box.Tick("file 4", 40)) << "the cancellation stays";
}

TEST_F(ProgressBoxTest, EscapeCancelsTooAndTheProgramBoxForgetsItAtTheEnd) {
  frontend.ExpectDialog("Codalith", {"escape"});
  BeginProgress("");
  ProgressBox* box = CurrentProgressBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->dialog().title(), "Codalith");
  EXPECT_FALSE(TickProgress("working", 5));
  EXPECT_FALSE(box->dialog().ended());
  EndProgress();
  EXPECT_EQ(CurrentProgressBox(), nullptr);
  EXPECT_TRUE(TickProgress("no box", 0));
}

}  // namespace
}  // namespace codalith
