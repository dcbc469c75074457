#include "macro/statement_cache.h"

namespace codalith {

const StatementCache::Hit* StatementCache::Find(const FileBuffer* buffer,
                                                SourcePosition start) const {
  if (!enabled_) return nullptr;
  if (const Slot& s = slots_[SlotOf(start)]; Holds(s, buffer, start)) return &s.hit;
  if (const Slot& s = slots_[SecondSlotOf(start)]; Holds(s, buffer, start)) return &s.hit;
  return nullptr;
}

void StatementCache::Store(const FileBuffer* buffer, SourcePosition start, SourcePosition after,
                           std::shared_ptr<const CodeList> code) {
  if (!enabled_) return;
  // Stored only after Find missed: the first slot unless another statement holds it and the
  // second slot is free.
  Slot* slot = &slots_[SlotOf(start)];
  if (slot->hit.code && !slots_[SecondSlotOf(start)].hit.code) slot = &slots_[SecondSlotOf(start)];
  Slot& s = *slot;
  s.buffer = buffer;
  s.start = start;
  s.hit.after = after;
  s.hit.code = std::move(code);
}

void StatementCache::Clear() {
  for (Slot& s : slots_) s = Slot{};
}

}  // namespace codalith
