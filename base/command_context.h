#pragma once
// The context flags: the facts about the program's current state against which a command's
// disable and require masks are tested (see CommandRow). CommandContext computes them afresh
// whenever the enabled state of a command is needed.

#include <cstdint>

namespace codalith {

// There is a current file and it is not the clipboard buffer.
inline constexpr uint32_t kContextFile = 0x1;
// The current file is the clipboard buffer.
inline constexpr uint32_t kContextClipboardCurrent = 0x2;
// There is no current file.
inline constexpr uint32_t kContextNoFile = 0x4;
// A project is open.
inline constexpr uint32_t kContextProjectOpen = 0x8;
// The current file has an edit that can be undone.
inline constexpr uint32_t kContextCanUndo = 0x10;
// The clipboard buffer holds at least one line (only set while the current file is not the
// clipboard buffer).
inline constexpr uint32_t kContextClipboardHasText = 0x20;
// Memory is low: "Low Memory" was raised since the main loop last cleared the error state.
inline constexpr uint32_t kContextLowMemory = 0x40;
// The current window has a non-empty selection (only while the current file is not the
// clipboard buffer).
inline constexpr uint32_t kContextSelection = 0x100;
// The current file has an edit that can be redone.
inline constexpr uint32_t kContextCanRedo = 0x200;
// A project is open and it is read-only.
inline constexpr uint32_t kContextProjectReadOnly = 0x400;
// There is a current window and it is not the only document window.
inline constexpr uint32_t kContextSeveralWindows = 0x800;
// "Link All Windows" is on.
inline constexpr uint32_t kContextWindowsLinked = 0x1000;
// The command recorder is recording.
inline constexpr uint32_t kContextRecording = 0x2000;
// A recording exists that can be played back.
inline constexpr uint32_t kContextRecordingExists = 0x4000;

}  // namespace codalith
