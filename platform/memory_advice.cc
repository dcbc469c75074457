#include "platform/memory_advice.h"

#include <sys/mman.h>

#include <cstdint>

namespace codalith {
namespace {

constexpr uintptr_t kHugePage = uintptr_t{2} << 20;

}  // namespace

void AdviseHugePages(void* data, size_t bytes) {
#ifdef MADV_HUGEPAGE
  // Rounded inwards to huge-page boundaries: the hint then never reaches memory outside the
  // array (a neighbouring allocation on the same page keeps its own behaviour).
  const uintptr_t start = reinterpret_cast<uintptr_t>(data);
  const uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t last = (start + bytes) & ~(kHugePage - 1);
  if (last >= first + 2 * kHugePage)
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace codalith
