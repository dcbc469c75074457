#pragma once
// The progress box: the modeless toolkit dialog that long foreground operations open, update
// and poll for Cancel. Its form is the "bar, text and Cancel" table: a framed text (id 10), a
// custom control drawn as the bar (id 11) and a Cancel button. Cancel, Escape and the close
// box never close it: they mark it cancelled, the next poll reports that, and the operation
// ends the box itself.
//
// One box exists at a time; Frontend::ProgressBegin, ProgressTick and ProgressEnd (the
// default ones) run it through the front end's modeless dialogs. A front end that must never
// wait on it (batch runs) overrides them.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace codalith {

class Clock;
class Dialog;

inline constexpr int32_t kProgressTextId = 10;
inline constexpr int32_t kProgressBarId = 11;
// Ticks closer together than this neither redraw nor poll.
inline constexpr uint64_t kProgressIntervalMs = 250;
// The bar's cells.
inline constexpr int kProgressBarCells = 40;

// The bar as the custom control shows it: filled and empty cells for percent 0..100 (clamped).
std::string ProgressBarText(int percent);

class ProgressBox {
 public:
  // Opens the box titled `title` ("Codalith" when empty); times are read from `clock`.
  ProgressBox(std::string_view title, const Clock& clock);
  ~ProgressBox();
  ProgressBox(const ProgressBox&) = delete;
  ProgressBox& operator=(const ProgressBox&) = delete;

  // When kProgressIntervalMs have passed since the last update (the first tick always
  // updates): shows the text and the bar (percent -1 leaves the bar) and lets the box handle
  // its input. False once the user pressed Cancel.
  bool Tick(std::string_view text, int percent);
  // The same at once, whatever the interval.
  bool Step(std::string_view text, int percent);
  bool cancelled() const { return cancelled_; }
  Dialog& dialog() { return *dialog_; }

 private:
  const Clock& clock_;
  std::string text_;
  int32_t bar_ = 0;
  int32_t barAux_ = 100;
  std::unique_ptr<Dialog> dialog_;
  bool cancelled_ = false;
  bool closing_ = false;
  bool updated_ = false;
  uint64_t lastUpdateMs_ = 0;
};

// The program's one progress box: opened (replacing one left open), ticked and closed.
void BeginProgress(std::string_view title);
bool TickProgress(std::string_view text, int percent);
void EndProgress();
// The open box, or null.
ProgressBox* CurrentProgressBox();

}  // namespace codalith
