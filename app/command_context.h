#pragma once
// Context flags: what is true right now, tested against each command's disable and require
// masks to decide whether it is enabled.

#include <cstdint>

namespace codalith::ctx {

constexpr uint32_t kFileCurrent = 0x1;       // a current file that is not the clipboard buffer
constexpr uint32_t kClipboardCurrent = 0x2;  // the current file is the clipboard buffer
constexpr uint32_t kNoFile = 0x4;            // there is no current file
constexpr uint32_t kProjectOpen = 0x8;
constexpr uint32_t kCanUndo = 0x10;
constexpr uint32_t kClipboardHasText = 0x20;  // only while the clipboard buffer is not current
constexpr uint32_t kLowMemory = 0x40;
constexpr uint32_t kSelection = 0x100;        // only while the clipboard buffer is not current
constexpr uint32_t kCanRedo = 0x200;
constexpr uint32_t kProjectReadOnly = 0x400;
constexpr uint32_t kSeveralWindows = 0x800;
constexpr uint32_t kWindowsLinked = 0x1000;
constexpr uint32_t kRecording = 0x2000;
constexpr uint32_t kRecordingExists = 0x4000;

}  // namespace codalith::ctx
