#pragma once
// The two recordings of what the user does: the command recording, made on request (Start
// Recording, Stop Recording, Play Recording), and the typing recording, kept by itself: the
// keys of the last typing run, or the last editing command, which Repeat Typing plays again.
//
// A recording, as the workspace file keeps it (2068 bytes, little-endian words):
//   0 kind (999: the items; any other value: one command to run)   1 depth (recording while > 0)
//   2 playing   3 item words in use   4 spare   5..516 items
// An item is a key code (non-zero) to type, or a zero word followed by a command to run. An
// item that does not fit into the 512 words is dropped.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/command_row.h"

namespace codalith {

struct App;
class RecorderService;

inline constexpr uint32_t kRecordingItems = 512;
inline constexpr uint32_t kRecordingBytes = (5 + kRecordingItems) * 4;
inline constexpr uint32_t kRecordingSequence = 999;

struct Recording {
  uint32_t kind = kRecordingSequence;
  uint32_t depth = 0;
  uint32_t playing = 0;
  uint32_t used = 0;
  std::array<uint32_t, kRecordingItems> items{};

  // False (nothing kept) when the item does not fit whole.
  bool AddKey(uint32_t keyCode);
  bool AddCommand(CommandNumber command);
  // Removes the last item (a command with its zero word).
  void DropLastItem();
  std::string Bytes() const;
  // False when `bytes` is not a whole recording or its count does not fit.
  bool Read(std::string_view bytes);
};

std::unique_ptr<RecorderService> MakeCommandRecorder(App& app);

// The macro source that does what the recording does: each command run by name, each run of
// typed characters inserted at the selection.
std::string RecordingMacroSource(App& app, const Recording& recording, std::string_view name);

// Rows 309 (Repeat Typing), 310 (Start Recording), 311 (Stop Recording), 312 (Play Recording),
// 422 (Recording As Macro).
CommandStatus HandleRecorderCommand(App& app, CommandNumber command);

}  // namespace codalith
