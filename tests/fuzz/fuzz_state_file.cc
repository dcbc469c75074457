// Feeds arbitrary bytes to the workspace and recovery file reader, as both kinds. Checks: no
// crash, hang or sanitizer report; whatever is accepted encodes to bytes that read back to the
// same record (encoding what was read a second time gives the same bytes).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "buffers/state_file.h"

namespace {

using namespace codalith;

void Check(bool condition) {
  if (!condition) std::abort();
}

void RoundTrip(std::string_view bytes, StateKind kind) {
  StateFile first;
  if (DecodeStateFile(bytes, kind, first) != StateReadStatus::kOk) return;
  std::string encoded = EncodeStateFile(first);
  StateFile second;
  Check(DecodeStateFile(encoded, kind, second) == StateReadStatus::kOk);
  Check(EncodeStateFile(second) == encoded);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  RoundTrip(bytes, StateKind::Workspace);
  RoundTrip(bytes, StateKind::Recovery);
  return 0;
}
