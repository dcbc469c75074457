/*
 * Clamps a copy's tab width and margin into their limits; other fields pass through unchanged.
 */
#include "view/edit_options.h"

#include <algorithm>

namespace codalith {

DocumentOptions LimitEditOptions(DocumentOptions o) {
  o.tabWidth = std::clamp(o.tabWidth, kMinTabWidth, kMaxTabWidth);
  o.marginWidth = std::clamp(o.marginWidth, kMinMarginWidth, kMaxMarginWidth);
  return o;
}

}  // namespace codalith
