#pragma once
// Works a running Search or Replace dialog as a user would: types into its fields, clicks its
// boxes and buttons, and reads back what it shows.

#include "search/search_dialog.h"

namespace codalith::testing {

inline void Click(Dialog& d, int32_t id) {
  d.Notify(d.IndexOf(id), ControlNotice::Clicked);
}

inline void Type(Dialog& d, int32_t id, const std::string& text) {
  d.UserSetText(d.IndexOf(id), text);
}

inline void SetBox(Dialog& d, SearchDialogBox box, bool on) {
  if ((d.GetControlValue(SearchDialogBoxId(box)) != 0) != on) Click(d, SearchDialogBoxId(box));
}

inline void SetBackward(Dialog& d, bool backward) {
  // The radio buttons follow their group: Forward, then Backward.
  d.Notify(d.IndexOf(kSearchDirectionId) + 1 + (backward ? 1 : 0), ControlNotice::Clicked);
}

inline int32_t ButtonId(SearchDialogButton button) {
  switch (button) {
    case SearchDialogButton::Search:
    case SearchDialogButton::Replace:
      return kOkId;
    case SearchDialogButton::All:
      return kSearchAllId;
    case SearchDialogButton::Files:
      return kSearchFilesId;
    case SearchDialogButton::Cancel:
      return kCancelId;
  }
  return kCancelId;
}

inline void Press(Dialog& d, SearchDialogButton button) {
  Click(d, ButtonId(button));
}

// What the dialog shows: its fields, boxes and direction.
inline SearchDialogState Shown(Dialog& d, SearchDialogKind kind) {
  SearchDialogState s;
  s.kind = kind;
  s.pattern = d.GetControlText(kSearchPatternId);
  if (d.HasControl(kSearchReplacementId)) s.replacement = d.GetControlText(kSearchReplacementId);
  for (size_t i = 0; i < kSearchDialogBoxCount; ++i) {
    const int32_t id = SearchDialogBoxId(static_cast<SearchDialogBox>(i));
    s.checked[i] = d.HasControl(id) && d.GetControlValue(id) != 0;
  }
  s.backward = d.HasControl(kSearchDirectionId) && d.GetControlValue(kSearchDirectionId) == 1;
  return s;
}

}  // namespace codalith::testing
