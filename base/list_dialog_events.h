#pragma once
// The event callback of a dialog built around one list whose rows its owner holds: the owner
// answers the list's count and row texts, sets up the dialog when it opens, keeps the enabled
// state of its controls current while the dialog idles and after each control acts, and handles
// the controls that act.

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/dialog.h"

namespace codalith {

class ListDialogEvents {
 public:
  virtual ~ListDialogEvents() = default;

  // Dispatches one dialog event to the members below; the template's callback calls it.
  int32_t Event(Dialog& d, DialogEvent event, DialogEventArgs& args);

 protected:
  virtual void Opened(Dialog& d) = 0;
  virtual size_t RowCount() const = 0;
  virtual std::string RowText(size_t row) = 0;
  virtual void UpdateEnabled(Dialog& d) = 0;
  virtual void Activated(Dialog& d, int32_t id) = 0;
};

}  // namespace codalith
