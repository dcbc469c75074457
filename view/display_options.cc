/*
 * Keeps the one program-wide display record, made on first use; resetting assigns the defaults.
 */
#include "view/display_options.h"

namespace codalith {

DisplayOptions& CurrentDisplayOptions() {
  static DisplayOptions options;
  return options;
}

void ResetDisplayOptions() {
  CurrentDisplayOptions() = DisplayOptions{};
}

}  // namespace codalith
