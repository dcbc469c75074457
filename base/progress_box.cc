/*
 * Runs a single modeless progress dialog with a text line, a bar drawn as cell text and a Cancel
 * button. ProgressBox opens it from ProgressTemplate, whose callback shares the box's cancelled_
 * and closing_ flags by reference. Tick throttles calls to Step, which writes the text and
 * percent, pumps the dialog once and reports whether Cancel was pressed. The one open box lives in
 * Current(), which BeginProgress, TickProgress and EndProgress replace, poll and reset.
 */
#include "base/progress_box.h"

#include <algorithm>

#include "base/dialog.h"
#include "platform/clock.h"

namespace codalith {
namespace {

using CT = ControlType;
namespace cf = control_flag;

// The callback holds references to `cancelled` and `closing`, so both must outlive the dialog; the
// box passes its own members.
DialogTemplate ProgressTemplate(const std::string& title, bool& cancelled, bool& closing) {
  DialogTemplate t;
  t.title = title.c_str();
  t.height = 7;
  t.width = 57;
  t.flags = dialog_flag::kCaption | dialog_flag::kRowColumn | dialog_flag::kDisableFrame;
  t.controls = {
      {0, 5, 250, 50, "", CT::FramedText, cf::kListOption, kProgressTextId},
      {3, 3, 125, 50, "", CT::Custom, 0, kProgressBarId},
      {5, 23, 1, 10, "Cancel", CT::PushButton, cf::kCancel, kCancelId},
      {0, 0, 0, 0, nullptr, CT::End},
  };
  t.callback = [&cancelled, &closing](Dialog& d, DialogEvent event, DialogEventArgs& args) {
    switch (event) {
      case DialogEvent::Activated:
        // Cancel (and Escape, which stands for it) only marks the box.
        if (args.id == kCancelId && !closing) cancelled = true;
        return 0;
      case DialogEvent::CloseQuestion:
        // Only the destructor, which sets closing first, can close the box.
        if (!closing) d.RefuseClose();
        return 0;
      case DialogEvent::SetCustom:
        if (args.id == kProgressBarId && args.value)
          d.SetControlText(kProgressBarId, ProgressBarText(*args.value));
        return 0;
      default:
        return 0;
    }
  };
  return t;
}

std::unique_ptr<ProgressBox>& Current() {
  static std::unique_ptr<ProgressBox> box;
  return box;
}

const Clock& ProgressClock() {
  static const SteadyClock clock;
  return clock;
}

}  // namespace

std::string ProgressBarText(int percent) {
  // For 37 percent: 37 * 40 / 100 = 14 filled cells; 150 clamps to 100 and fills all 40.
  const int filled = std::clamp(percent, 0, 100) * kProgressBarCells / 100;
  std::string bar;
  for (int i = 0; i < kProgressBarCells; ++i) bar += i < filled ? "\u2588" : "\u2591";
  return bar;
}

ProgressBox::ProgressBox(std::string_view title, const Clock& clock) : clock_(clock) {
  const std::string caption = title.empty() ? std::string("Codalith") : std::string(title);
  DialogTemplate t = ProgressTemplate(caption, cancelled_, closing_);
  dialog_ = OpenModelessDialog(t, {&text_, &bar_, &barAux_});
  dialog_->SetControlText(kProgressBarId, ProgressBarText(0));
}

ProgressBox::~ProgressBox() {
  closing_ = true;
  CloseModelessDialog(*dialog_);
}

bool ProgressBox::Tick(std::string_view text, int percent) {
  const uint64_t now = clock_.NowMs();
  // With the last update at 1000 ms, a tick at 1200 returns at once, and one at 1250 goes through
  // Step.
  if (updated_ && now - lastUpdateMs_ < kProgressIntervalMs) return !cancelled_;
  return Step(text, percent);
}

bool ProgressBox::Step(std::string_view text, int percent) {
  updated_ = true;
  lastUpdateMs_ = clock_.NowMs();
  if (dialog_->controlText(dialog_->IndexOf(kProgressTextId)) != text)
    dialog_->SetControlText(kProgressTextId, text);
  if (percent >= 0) dialog_->SetCustomValue(kProgressBarId, std::clamp(percent, 0, 100));
  PumpModelessDialog(*dialog_, 0);
  return !cancelled_;
}

void BeginProgress(std::string_view title) {
  // The old box closes before the new one opens.
  Current().reset();
  Current() = std::make_unique<ProgressBox>(title, ProgressClock());
}

bool TickProgress(std::string_view text, int percent) {
  return Current() ? Current()->Tick(text, percent) : true;
}

void EndProgress() {
  Current().reset();
}

ProgressBox* CurrentProgressBox() {
  return Current().get();
}

}  // namespace codalith
