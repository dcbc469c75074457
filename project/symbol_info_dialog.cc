/*
 * SymbolInfoLines copies up to kMaxInfoLines lines of a location's extent from its open buffer.
 * ShowSymbolInfo lists those lines through the dialog callback, under a heading from
 * DescribeLocation. It writes the Leave File Open box back into the location's flags, then reports
 * which button ended the dialog.
 */
#include "project/symbol_info_dialog.h"

#include <algorithm>

#include "base/dialog.h"
#include "buffers/line_store.h"
#include "core/app.h"
#include "project/describe_location.h"

namespace codalith {
namespace {

using CT = ControlType;
namespace cf = control_flag;

constexpr int32_t kHeadingId = 10, kLinesId = 11, kJumpId = 12, kReferencesId = 13,
                  kLeaveOpenId = 14, kCloseId = 15;

}  // namespace

std::vector<std::string> SymbolInfoLines(const SymbolLocation& l) {
  std::vector<std::string> lines;
  if (!l.buffer) return lines;
  const int32_t last = std::min({l.LnLim(), l.lnFirst + kMaxInfoLines, LineCount(*l.buffer)});
  std::string text;
  for (int32_t line = std::max(l.lnFirst, 0); line < last; ++line) {
    GetLineBytes(*l.buffer, line, text);
    lines.push_back(text);
  }
  return lines;
}

InfoChoice ShowSymbolInfo(App& app, SymbolLocation& l) {
  const std::string heading = DescribeLocation(l);
  const std::vector<std::string> lines = SymbolInfoLines(l);
  DialogTemplate t;
  t.title = kSymbolInfoTitle;
  t.height = 20;
  t.width = 80;
  t.controls = {
      {0, 2, 2, 76, heading.c_str(), CT::StaticText, 0, kHeadingId},
      {2, 2, 15, 76, "", CT::List, 0, kLinesId},
      {1750, 2, 1, 24, "&Leave File Open", CT::CheckBox, 0, kLeaveOpenId},
      {1750, 36, 1, 12, "&Close", CT::PushButton, cf::kDefault | cf::kCloses, kCloseId},
      {1750, 50, 1, 12, "&Jump", CT::PushButton, cf::kCloses, kJumpId},
      {1750, 64, 1, 14, "&References", CT::PushButton, cf::kCloses, kReferencesId},
      {0, 0, 0, 0, nullptr, CT::End},
  };
  // leaveOpen starts from the location's flag, and the callback updates it on every change of the
  // box.
  int32_t leaveOpen = (l.flags & kLocLeaveFileOpen) ? 1 : 0;
  // The box is read as it is used, so that Escape and the close box keep it too.
  t.callback = [&lines, &leaveOpen](Dialog& d, DialogEvent event, DialogEventArgs& args) {
    switch (event) {
      case DialogEvent::ItemCount:
        return static_cast<int32_t>(lines.size());
      case DialogEvent::ItemText:
        if (args.item >= 0 && static_cast<size_t>(args.item) < lines.size())
          *args.text = lines[static_cast<size_t>(args.item)];
        return 0;
      case DialogEvent::Activated:
        if (args.id == kLeaveOpenId) leaveOpen = d.GetControlValue(kLeaveOpenId);
        return 0;
      default:
        return 0;
    }
  };
  // The bound box value is not consulted after the dialog; the result comes from leaveOpen, which
  // the callback kept current.
  int32_t selected = -1, box = leaveOpen;
  const int32_t result = RunDialog(app.frontend, t, {&selected, &box});
  // This runs whichever way the dialog ended, including Escape and the close box.
  if (leaveOpen)
    l.flags |= kLocLeaveFileOpen;
  else
    l.flags &= ~kLocLeaveFileOpen;
  switch (result) {
    case kJumpId:
      return InfoChoice::Jump;
    case kReferencesId:
      return InfoChoice::References;
    default:
      return InfoChoice::Close;
  }
}

}  // namespace codalith
