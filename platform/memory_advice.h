#pragma once
// Hints to the kernel about how large arrays will be used.

#include <cstddef>

namespace codalith {

// Asks for the pages of [data, data + bytes) to be backed by huge pages when they are first
// touched (Linux transparent huge pages, where the system allows them on request). An array
// that is filled once from start to end, such as a loaded file's line lengths, then takes one
// page fault per 2 MB instead of one per 4 KB. Only whole pages inside the range are
// affected; a range smaller than two huge pages is left alone. Nothing happens, and nothing
// is reported, where the hint is not supported.
void AdviseHugePages(void* data, size_t bytes);

}  // namespace codalith
