/*
 * Holds the program-wide front end pointer, the suppression counter and the background flag, and
 * sends every alert, beep and status text through them. Alert checks the counter and the flag
 * before it reaches the front end, while PlaySound checks only the separate QuietAlerts counter of
 * alert_sound.cc. When no front end is set, every call goes to one function-local silent instance,
 * so CurrentFrontend never hands back null.
 */
#include "base/alerts.h"

#include "base/alert_sound.h"
#include "base/status_bar.h"

namespace codalith {
namespace {

// Answers every box with its default button and shows nothing: the front end of code that
// runs before one is set (and of tests that set none).
class SilentFrontend final : public Frontend {
 public:
  AlertButton ShowAlert(const AlertRequest& request) override { return DefaultButton(request); }
  // Nobody is there to type: a prompt is cancelled rather than answered with a guess.
  std::optional<std::string> Prompt(std::string_view, std::string_view, std::string_view) override {
    return std::nullopt;
  }
  void ProgressBegin(std::string_view) override {}
  bool ProgressTick(std::string_view, int) override { return true; }
  void ProgressEnd() override {}
  void SetStatusText(std::string_view) override {}
  void Beep(int) override {}
  // The clipboard lives only in this object, so text set while headless can be read back within
  // the same process.
  std::string ClipboardText() override { return clipboard_; }
  void SetClipboardText(std::string_view text) override { clipboard_ = std::string(text); }
  void RefreshWindows() override {}
  void SetTitle(std::string_view) override {}
  bool CreateFrame(const FrameRect&, FrameShow) override { return true; }
  FrameRect FrameNormalRect() const override { return {}; }
  FrameShow FrameShowState() const override { return FrameShow::Normal; }
  // A fixed 1280 by 1024 screen, so layout code that runs headless still gets a non-empty area.
  FrameRect ScreenRect() const override { return {0, 0, 1280, 1024}; }
  void DestroyFrame() override {}
  bool IsActive() const override { return true; }
  void Pump(int) override {}
  void Wake() override {}

 private:
  std::string clipboard_;
};

Frontend& Silent() {
  // A function-local static is built on first use, so it exists however early Alert is called.
  static SilentFrontend silent;
  return silent;
}

Frontend* g_frontend = nullptr;
int g_suppression = 0;
bool g_background = false;

}  // namespace

void SetFrontend(Frontend* frontend) {
  g_frontend = frontend;
}
Frontend& CurrentFrontend() {
  return g_frontend ? *g_frontend : Silent();
}

AlertButton Alert(AlertKind kind, std::string_view text, bool defaultNo) {
  AlertRequest request;
  request.kind = kind;
  request.text = std::string(text);
  request.defaultNo = defaultNo;
  // Only Info and Error boxes are dropped. Every other kind still reaches the front end under
  // suppression or background work, and a dropped box answers Ok.
  bool quietKind = kind == AlertKind::Info || kind == AlertKind::Error;
  // Returning here comes before the beep, so a dropped Error box also makes no sound.
  if (quietKind && (g_suppression > 0 || g_background)) return AlertButton::Ok;
  if (kind == AlertKind::Error) PlaySound(kSoundError);
  return CurrentFrontend().ShowAlert(request);
}

AlertSuppression::AlertSuppression() {
  ++g_suppression;
}
AlertSuppression::~AlertSuppression() {
  --g_suppression;
}

void SetBackgroundWork(bool running) {
  g_background = running;
}
bool InBackgroundWork() {
  return g_background;
}

void PlaySound(int sound) {
  // This is a separate counter from AlertSuppression, so an Error box shown while a QuietAlerts
  // lives appears without its beep.
  if (AlertsQuiet()) return;
  CurrentFrontend().Beep(sound);
}

void ShowStatus(std::string_view text) {
  ShowStatusMessage(text);
}

}  // namespace codalith
