#pragma once
// The statement cache: 41 slots of compiled statements, one statement each, so that loop
// bodies are compiled once. The slot of a statement is (line × column) mod 41 of its start;
// when that slot holds another statement, a second slot computed differently from the start is
// tried, so that two statements of one loop whose starts share a slot do not evict each other
// on every pass. A slot holds the buffer and start it was compiled at, the position after the
// statement and the code list. Code lists are shared read-only with the evaluations that use
// them.

#include <array>
#include <cstddef>
#include <memory>

#include "macro/code_list.h"

namespace codalith {

struct FileBuffer;

struct SourcePosition {
  std::size_t line = 0;
  std::size_t column = 0;
  bool operator==(const SourcePosition&) const = default;
};

class StatementCache {
 public:
  static constexpr std::size_t kSlots = 41;

  struct Hit {
    std::shared_ptr<const CodeList> code;
    SourcePosition after;
  };

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on) {
    enabled_ = on;
    if (!on) Clear();
  }
  // The statement compiled at that start, or null. Valid until the next Store or Clear.
  const Hit* Find(const FileBuffer* buffer, SourcePosition start) const;
  void Store(const FileBuffer* buffer, SourcePosition start, SourcePosition after,
             std::shared_ptr<const CodeList> code);
  void Clear();

 private:
  struct Slot {
    const FileBuffer* buffer = nullptr;
    SourcePosition start;
    Hit hit;
  };
  static std::size_t SlotOf(SourcePosition p) { return (p.line * p.column) % kSlots; }
  static std::size_t SecondSlotOf(SourcePosition p) { return (p.line + p.column * 7 + 1) % kSlots; }
  bool Holds(const Slot& s, const FileBuffer* buffer, SourcePosition start) const {
    return s.hit.code && s.buffer == buffer && s.start == start;
  }

  bool enabled_ = true;
  std::array<Slot, kSlots> slots_;
};

}  // namespace codalith
