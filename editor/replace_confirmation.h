#pragma once
// The question of a confirmed replace run: a small modeless dialog "Replace ? " with Yes, No,
// Cancel and All. It opens at the first match, stays for the whole run with its buttons disabled
// between questions, and closes when the run ends (with this object).

#include <cstdint>
#include <memory>

#include "search/replace_run.h"

namespace codalith {

struct App;
struct DocumentWindow;
class Dialog;

class ReplaceConfirmation {
 public:
  explicit ReplaceConfirmation(App& app);
  ~ReplaceConfirmation();
  ReplaceConfirmation(const ReplaceConfirmation&) = delete;
  ReplaceConfirmation& operator=(const ReplaceConfirmation&) = delete;

  // Selects the match in `window`, shows it and waits for a button; closing the dialog
  // cancels.
  ReplaceAnswer Ask(DocumentWindow& window, int32_t line, int32_t start, int32_t end);

 private:
  void EnableButtons(bool on);

  App& app_;
  std::unique_ptr<Dialog> dialog_;
  int32_t pressed_ = 0;
};

}  // namespace codalith
