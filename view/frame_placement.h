#pragma once
// Where the frame opens: the saved (or default) rectangle kept within the screen's available
// area (the screen less its panels), so that the frame never opens taller or wider than the
// screen with its status bar out of sight.

#include "base/frontend.h"

namespace codalith {

// `rect` shrunk to fit `area` and moved inside it. An empty rectangle (a damaged setting) stays
// empty, and so does everything when the area is unknown (empty).
FrameRect ClampFrameRect(const FrameRect& rect, const FrameRect& area);

}  // namespace codalith
