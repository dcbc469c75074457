#pragma once
// The typing modes and the typing run in progress: a plain record in the application record
// (App::typing) that the editor's typing and cursor functions (editor/typing.h,
// editor/editing_commands.h) read and keep.

namespace codalith {

struct DocumentWindow;
struct FileBuffer;

struct TypingState {
  // The run in progress: the window typed into and its buffer, both null without a run. The
  // run holds an edit bracket on the buffer and the caret line as the pending line.
  DocumentWindow* runWindow = nullptr;
  FileBuffer* runBuffer = nullptr;
  bool overstrike = false;  // typed characters replace the ones after the caret
  bool extend = false;      // extend mode: movement extends the selection from the anchor

  bool running() const { return runBuffer != nullptr; }
};

}  // namespace codalith
