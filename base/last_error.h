#pragma once
// The last-error record: the text of the most recent failure, the format it came from and a
// platform code. Start-up failures are shown from it ("Codalith cannot initialize: %s"); the
// main loop clears it at every pass, together with the low-memory state.

#include <string>
#include <string_view>

#include "base/format.h"

namespace codalith {

struct LastError {
  std::string text;    // formatted message
  std::string format;  // the format string it came from (its identity)
  int code = 0;        // errno or another platform code, 0 when none
};

void RecordError(std::string_view format, std::string text, int code = 0);
template <typename... Args>
void RecordErrorF(int code, std::string_view format, const Args&... args) {
  RecordError(format, Format(format, args...), code);
}
const LastError& GetLastError();
bool HasLastError();

// "Low Memory": raised when an allocation fails; commands whose disable mask holds the
// low-memory flag are refused until the main loop clears it.
void RaiseLowMemory();
bool IsMemoryLow();
// Whether "Not enough memory to complete operation." was already shown since the last pass.
bool OutOfMemoryShown();
void SetOutOfMemoryShown();

// The main loop's step 1: clears the record, the low-memory state and the shown flag.
void ClearErrorState();

}  // namespace codalith
