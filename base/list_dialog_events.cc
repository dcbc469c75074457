/*
 * Routes dialog events to the hooks a list-owning subclass implements. ItemCount returns the row
 * count; every other event returns 0.
 */
#include "base/list_dialog_events.h"

namespace codalith {

int32_t ListDialogEvents::Event(Dialog& d, DialogEvent event, DialogEventArgs& args) {
  switch (event) {
    case DialogEvent::Opened:
      Opened(d);
      return 0;
    case DialogEvent::ItemCount:
      return static_cast<int32_t>(RowCount());
    case DialogEvent::ItemText:
      // An out-of-range item leaves *args.text untouched.
      if (args.item >= 0 && static_cast<size_t>(args.item) < RowCount())
        *args.text = RowText(static_cast<size_t>(args.item));
      return 0;
    case DialogEvent::Idle:
      UpdateEnabled(d);
      return 0;
    case DialogEvent::Activated:
      Activated(d, args.id);
      UpdateEnabled(d);
      return 0;
    default:
      return 0;
  }
}

}  // namespace codalith
