/*
 * Sends alerts, beeps and status text to the front end given to SetFrontend, or to a silent batch
 * front end while none is set. Info and Error alerts are answered Ok without being shown while an
 * AlertSuppression object is alive or background work is flagged; an Error alert that is shown
 * beeps first.
 */
#include "app/alerts.h"

#include "app/batch_frontend.h"

namespace codalith {
namespace {

BatchFrontend& SilentFrontend() {
  // Built on first use and kept for the rest of the process, so CurrentFrontend always has
  // something to return.
  static BatchFrontend silent(BatchFrontend::Output::Silent);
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
  return g_frontend ? *g_frontend : SilentFrontend();
}

AlertButton Alert(AlertKind kind, std::string_view text, bool defaultNo) {
  AlertRequest request;
  request.kind = kind;
  request.text = std::string(text);
  request.defaultNo = defaultNo;
  bool quietKind = kind == AlertKind::Info || kind == AlertKind::Error;
  // Only Info and Error are dropped; question kinds still reach the front end while suppressed,
  // since they need a real answer.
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
  CurrentFrontend().Beep(sound);
}

void ShowStatus(std::string_view text) {
  CurrentFrontend().SetStatusText(text);
}

}  // namespace codalith
