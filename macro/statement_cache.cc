#include "macro/statement_cache.h"

namespace codalith {

const StatementCache::Hit* StatementCache::Find(const FileBuffer* buffer,
                                                SourcePosition start) const {
  if (!enabled_) return nullptr;
  const Slot& s = slots_[SlotOf(start)];
  if (!s.hit.code || s.buffer != buffer || !(s.start == start)) return nullptr;
  return &s.hit;
}

void StatementCache::Store(const FileBuffer* buffer, SourcePosition start, SourcePosition after,
                           std::shared_ptr<const CodeList> code) {
  if (!enabled_) return;
  Slot& s = slots_[SlotOf(start)];
  s.buffer = buffer;
  s.start = start;
  s.hit.after = after;
  s.hit.code = std::move(code);
}

void StatementCache::Clear() {
  for (Slot& s : slots_) s = Slot{};
}

}  // namespace codalith
