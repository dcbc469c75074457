#include "macro/statement_cache.h"

namespace codalith {

std::optional<StatementCache::Hit> StatementCache::Find(const FileBuffer* buffer,
                                                        SourcePosition start) const {
  if (!enabled_) return std::nullopt;
  const Slot& s = slots_[SlotOf(start)];
  if (!s.code || s.buffer != buffer || !(s.start == start)) return std::nullopt;
  return Hit{s.code, s.after};
}

void StatementCache::Store(const FileBuffer* buffer, SourcePosition start, SourcePosition after,
                           std::shared_ptr<const CodeList> code) {
  if (!enabled_) return;
  Slot& s = slots_[SlotOf(start)];
  s.buffer = buffer;
  s.start = start;
  s.after = after;
  s.code = std::move(code);
}

void StatementCache::Clear() {
  for (Slot& s : slots_) s = Slot{};
}

}  // namespace codalith
