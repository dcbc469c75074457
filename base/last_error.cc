/*
 * Keeps one last-error record and two flags in unlocked file-level variables shared by every
 * caller. ClearErrorState resets all three at once.
 */
#include "base/last_error.h"

namespace codalith {
namespace {
LastError g_lastError;
bool g_lowMemory = false;
bool g_oomShown = false;
}  // namespace

void RecordError(std::string_view format, std::string text, int code) {
  g_lastError.format = std::string(format);
  g_lastError.text = std::move(text);
  g_lastError.code = code;
}

const LastError& GetLastError() {
  return g_lastError;
}
bool HasLastError() {
  // A record counts as present only when its format or text is non-empty; a code alone does not
  // count.
  return !g_lastError.format.empty() || !g_lastError.text.empty();
}

void RaiseLowMemory() {
  g_lowMemory = true;
  RecordError("Low Memory", "Low Memory");
}
bool IsMemoryLow() {
  return g_lowMemory;
}
bool OutOfMemoryShown() {
  return g_oomShown;
}
void SetOutOfMemoryShown() {
  g_oomShown = true;
}

void ClearErrorState() {
  g_lastError = LastError{};
  g_lowMemory = false;
  g_oomShown = false;
}

}  // namespace codalith
