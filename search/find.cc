#include "search/find.h"

#include <algorithm>
#include <string>

#include "buffers/line_store.h"
#include "search/pattern_match.h"

namespace codalith {

namespace {

bool MatchIn(CompiledPattern& pattern, const std::string& text, int32_t from) {
  const std::size_t length = std::min<std::size_t>(text.size(), kMaxMatchLineLength);
  pattern.matchStart = from;
  return MatchLine(pattern, text.data(), length);
}

int32_t TextLength(const std::string& text) {
  return static_cast<int32_t>(std::min<std::size_t>(text.size(), kMaxMatchLineLength));
}

}  // namespace

FindResult FindNext(FileBuffer& buffer, int32_t firstLine, int32_t limitLine, int32_t& line,
                    int32_t& start, int32_t& end, CompiledPattern& pattern,
                    const std::function<bool()>& cancelled) {
  firstLine = std::max(firstLine, 0);
  limitLine = std::min(limitLine, LineCount(buffer));
  std::string text;
  int32_t walked = 0;
  auto checkCancel = [&]() {
    return ++walked % kFindCancelInterval == 0 && cancelled && cancelled();
  };
  if (pattern.forward) {
    for (int32_t ln = std::max(line, firstLine); ln < limitLine; ++ln) {
      if (checkCancel()) return FindResult::Cancelled;
      if (!GetLineBytes(buffer, ln, text)) return FindResult::ReadFailed;
      const int32_t from = ln == line ? std::max(start, 0) : 0;
      if (MatchIn(pattern, text, from)) {
        line = ln;
        start = pattern.matchStart;
        end = pattern.matchEnd;
        return FindResult::Found;
      }
    }
    return FindResult::NotFound;
  }
  pattern.forward = false;
  int32_t ln = std::min(line, limitLine - 1);
  bool first = ln == line;
  for (; ln >= firstLine; --ln, first = false) {
    if (checkCancel()) return FindResult::Cancelled;
    if (first && start <= 0) continue;  // nothing before the start in this line
    if (!GetLineBytes(buffer, ln, text)) return FindResult::ReadFailed;
    const int32_t from = first ? std::min(start, TextLength(text)) : TextLength(text);
    if (MatchIn(pattern, text, from)) {
      line = ln;
      start = pattern.matchStart;
      end = pattern.matchEnd;
      return FindResult::Found;
    }
  }
  return FindResult::NotFound;
}

FindResult FindWithWrap(FileBuffer& buffer, int32_t firstLine, int32_t limitLine, int32_t& line,
                        int32_t& start, int32_t& end, CompiledPattern& pattern, bool wrap,
                        const std::function<bool()>& cancelled) {
  FindResult r = FindNext(buffer, firstLine, limitLine, line, start, end, pattern, cancelled);
  if (r != FindResult::NotFound || !wrap) return r;
  const int32_t count = LineCount(buffer);
  int32_t l;
  int32_t s;
  if (pattern.forward) {
    if (limitLine != count || (line <= 0 && start <= 0)) return r;
    l = 0;
    s = 0;
  } else {
    if (firstLine != 0 || count == 0) return r;
    l = count - 1;
    s = static_cast<int32_t>(std::min<uint32_t>(LineLength(buffer, l), kMaxMatchLineLength));
    if (line >= l && start >= s) return r;
  }
  r = FindNext(buffer, firstLine, limitLine, l, s, end, pattern, cancelled);
  if (r == FindResult::Found) {
    line = l;
    start = s;
  }
  return r;
}

}  // namespace codalith
