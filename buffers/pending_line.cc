// The pending line: the one line of the program whose text is being changed repeatedly
// (typing). Its run is marked pending and holds exactly that line; the text lives in memory
// until another line operation needs the store consistent, when it is appended to the
// scratch file (WritePendingLine). Its stored length is always its text plus its terminator,
// so offsets and byte counts stay right while it is pending.
//
// The pending line's room is a std::string: it holds a line of any length. Producers with a
// limit (typing stops at kMaxReadLine characters) check it themselves; the store refuses only
// text whose stored length would not fit in 32 bits.

#include <cassert>

#include "base/last_error.h"
#include "buffers/edit_bracket.h"
#include "buffers/line_listener.h"
#include "buffers/line_store.h"
#include "buffers/line_store_detail.h"

namespace codalith {

using detail::Pending;

FileBuffer* PendingLineOwner() {
  return Pending().owner;
}

int32_t PendingLineIndex() {
  return Pending().owner ? Pending().line : -1;
}

bool WritePendingLine() {
  detail::PendingLine& p = Pending();
  if (!p.owner) return true;
  FileBuffer& b = *p.owner;
  LineEnd end = b.lines.End(static_cast<size_t>(p.line));
  std::string bytes;
  try {
    bytes.reserve(p.text.size() + 2);
    bytes = p.text;
    bytes += LineEndText(end);
  } catch (const std::bad_alloc&) {
    RaiseLowMemory();
    EditFailure(kEditOutOfMemory);
    return false;
  }
  std::optional<uint32_t> at = detail::AppendToScratch(bytes);
  if (!at) return false;  // the line stays pending: its text is not lost
  detail::RunsChange runsChange;
  size_t r = b.runs.FindRun(static_cast<uint32_t>(p.line));
  LineRun& run = b.runs[r];
  assert(run.pending());
  run.SetFlag(kRunPending, false);
  run.SetFile(ScratchFile());
  run.offset = *at;
  b.lines.SetLength(static_cast<size_t>(p.line), static_cast<uint32_t>(bytes.size()));
  p.owner = nullptr;
  p.text.clear();
  if (r > 0) b.runs.MergeWithPrevious(r, detail::RunEndOffset(b, r - 1));
  detail::DebugCheck(b);
  return true;
}

bool BeginLineEdit(FileBuffer& b, int32_t line, std::string& text) {
  detail::PendingLine& p = Pending();
  if (p.owner == &b && p.line == line) {
    text = p.text;
    return true;
  }
  if (b.macroRunning) {
    EditFailure(kEditMacroRunning);
    return false;
  }
  if (line < 0 || line >= b.lineCount) {
    EditFailure(kEditNotAllowed);
    return false;
  }
  if (!WritePendingLine()) return false;
  std::string current;
  if (!GetLineBytes(b, line, current)) {
    EditFailure(kEditDiskRead);
    return false;
  }
  if (!detail::Reserve(b, 2, 0)) return false;
  detail::RunsChange runsChange;
  uint32_t l = static_cast<uint32_t>(line);
  uint32_t offLine = detail::SplitOffset(b, line);
  uint32_t offNext = detail::SplitOffset(b, line + 1);
  size_t r = b.runs.SplitAt(l, offLine);
  b.runs.SplitAt(l + 1, offNext);
  LineRun& run = b.runs[r];
  run.SetFile(ScratchFile());
  run.offset = 0;
  run.SetFlag(kRunChanged, true);
  run.SetFlag(kRunPending, true);
  p.owner = &b;
  p.line = line;
  p.text = current;
  text = std::move(current);
  detail::DebugCheck(b);
  return true;
}

bool SetPendingText(std::string_view text) {
  detail::PendingLine& p = Pending();
  if (!p.owner) {
    EditFailure(kEditNotAllowed);
    return false;
  }
  if (text.size() > kMaxLineBytes) {
    EditFailure(kEditNotAllowed);
    return false;
  }
  try {
    p.text.assign(text);
  } catch (const std::bad_alloc&) {
    RaiseLowMemory();
    EditFailure(kEditOutOfMemory);
    return false;
  }
  FileBuffer& b = *p.owner;
  const size_t line = static_cast<size_t>(p.line);
  b.lines.SetLength(line, static_cast<uint32_t>(p.text.size() + LineEndBytes(b.lines.End(line))));
  detail::DebugCheck(b);
  NotifyLinesChanged(b, p.line, p.line);
  return true;
}

}  // namespace codalith
