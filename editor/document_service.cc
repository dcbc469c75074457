/*
 * Adapts the editor's routines to the DocumentService interface through which other parts of the
 * program open, create and insert files, query the current file, and pass typing, mouse and focus
 * messages. Each override forwards to one editor function with the App it is given, and the object
 * holds no state of its own. MakeEditorDocuments returns a new instance that the caller owns.
 */
#include "editor/document_service.h"

#include "base/status_bar.h"
#include "core/app.h"
#include "editor/editing_commands.h"
#include "editor/file_commands.h"
#include "editor/mouse_actions.h"
#include "editor/typing.h"
#include "view/document_window.h"

namespace codalith {
namespace {

class EditorDocuments final : public DocumentService {
 public:
  bool OpenFile(App& app, const std::string& path, int line) override {
    return OpenFileInWindow(app, path, line);
  }
  bool OpenFileDropped(App& app, const std::string& path) override {
    return OpenFileInWindow(app, path, 0);
  }
  bool NewFile(App& app, const std::string& nameLike) override {
    return NewFileLike(app, nameLike);
  }
  bool InsertFile(App& app, const std::string& path) override {
    return InsertFileAtCaret(app, path);
  }
  // A current file exists exactly when the window set has a current buffer.
  bool HasCurrentFile(App& app) override { return app.windows.currentBuffer() != nullptr; }
  uint32_t ContextFlags(App& app) override { return EditingContextFlags(app); }
  bool TypeKey(App& app, uint32_t keyCode) override { return TypeKeyInCurrentWindow(app, keyCode); }
  bool TypeText(App& app, const std::string& utf8) override {
    return TypeTextInCurrentWindow(app, utf8);
  }
  void EndTypingRun(App& app) override { EndTyping(app.typing); }
  void MouseMessage(App& app, const CoreMessage& message) override {
    HandleMouseMessage(app, message);
  }
  void WindowFocus(App& app, WindowId window) override { FocusDocumentWindow(app, window); }
  // A held message (a search's result) lasts until the next command.
  void ClearStatusMessage(App&) override { ReleaseStatusMessage(); }
};

}  // namespace

std::unique_ptr<DocumentService> MakeEditorDocuments() {
  return std::make_unique<EditorDocuments>();
}

}  // namespace codalith
