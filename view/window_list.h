#pragma once
// The document windows of one application record: their creation and activation orders, the
// current window, lookup by id, the metrics the user interface measures with, the provider
// of the buffers' edit options and the query of the margin icons. The application record owns one
// (App::windows); a test makes its own and throws it away.
//
// The current window is the first of the activation list; the context window
// (WindowRole::Context, no kWinDocument flag) never becomes current.
//
// Windows follow their buffer's changes: the list is a line listener for as long as it lives.
// Inserted and deleted lines move the top line and the selection; a selection that covers text
// and overlaps removed or changed lines collapses to a caret at the first such line, column 0
// (commands that keep a selection across their own edits set it again). An undo snapshot keeps
// the selection, top line and offsets of the window that shows the buffer (the current one when
// it does), and undo puts them back.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "buffers/line_listener.h"
#include "parse/language.h"
#include "view/document_window.h"
#include "view/edit_options.h"

namespace codalith {

// The icons a line shows in the margin. Mark lists answer these; without them no line has one.
struct MarginMarkQuery {
  std::function<bool(const FileBuffer&, int32_t line)> hasSourceLink;
  std::function<bool(const FileBuffer&, int32_t line)> hasBookmark;
};

// What syntax colouring asks about a buffer beyond its document options: the language its type
// parses with, whether revision marks apply (not for output and results buffers), and the style
// of a word that names a symbol of the buffer's symbol list (a function, type or macro), if any.
struct DisplayQuery {
  std::function<Language(const FileBuffer&)> language;
  std::function<bool(const FileBuffer&)> revisionMarks;
  std::function<std::optional<ColourStyle>(const FileBuffer&, std::string_view word)> symbolStyle;
  // Typing replaces characters (the caret is drawn as a block).
  std::function<bool()> overstrike;
};

enum class WindowRole : uint8_t {
  Document,  // an ordinary document window; it becomes current when made
  Context,   // the context window: never current
};

class WindowList final : public LineListener {
 public:
  WindowList();
  ~WindowList() override;
  WindowList(const WindowList&) = delete;
  WindowList& operator=(const WindowList&) = delete;

  // Creates a window on `buffer` with a caret at the buffer's start, at the head of the
  // creation list; a document window also becomes the current window.
  DocumentWindow* Create(FileBuffer& buffer, WindowRole role = WindowRole::Document);
  // Removes the window from both lists and frees it. When it was current, the next window of
  // the activation list becomes current.
  void Destroy(DocumentWindow* window);
  // Closes every window.
  void DestroyAll();

  // Moves a document window to the head of the activation list and makes its selection's
  // start its extend anchor; nullptr and the context window change nothing.
  void Activate(DocumentWindow* window);
  // Moves a window to the end of the activation list (a window left by Select Next Window goes
  // behind the others, so that the command visits every window in turn).
  void SendToBack(DocumentWindow* window);
  DocumentWindow* current() const;
  FileBuffer* currentBuffer() const;
  DocumentWindow* Find(WindowId id) const;
  // Newest first.
  const std::vector<DocumentWindow*>& byCreation() const { return created_; }
  // The current window first.
  const std::vector<DocumentWindow*>& byActivation() const { return activated_; }
  // The windows that show `buffer`, current first.
  std::vector<DocumentWindow*> OfBuffer(const FileBuffer& buffer) const;
  // Ordinary document windows open.
  int32_t documentCount() const;

  // "Link All Windows": every document window scrolls with the others.
  bool allLinked = false;

  // The metrics in use; nullptr restores the built-in FixedMetrics (8 px, 40 rows).
  void SetMetrics(WindowMetrics* metrics) { metrics_ = metrics; }
  const WindowMetrics& metrics() const;
  // Where the buffers' edit options come from; empty: the defaults of DocumentOptions.
  void SetOptionsProvider(EditOptionsProvider provider) { options_ = std::move(provider); }
  DocumentOptions OptionsFor(const FileBuffer& buffer) const;
  // Which lines show margin icons.
  void SetMarginMarks(MarginMarkQuery marks) { marks_ = std::move(marks); }
  const MarginMarkQuery& marginMarks() const { return marks_; }
  // What colouring and the margin ask about buffers.
  void SetDisplayQuery(DisplayQuery query) { display_ = std::move(query); }
  const DisplayQuery& displayQuery() const { return display_; }

  // The 48 bytes an undo snapshot keeps of the window that shows `buffer` (top line -1 when
  // none does), and putting them back; exposed for tests.
  WindowStateBytes StateOf(FileBuffer& buffer) const;
  void PutBackState(FileBuffer& buffer, const WindowStateBytes& state);

  // LineListener.
  void LinesShifted(FileBuffer& b, int32_t index, int32_t count) override;
  void LinesChanged(FileBuffer& b, int32_t first, int32_t last) override;
  void LinesRemoved(FileBuffer& b, int32_t first, int32_t last) override;
  void BufferRestored(FileBuffer& b) override;
  std::optional<WindowStateBytes> SaveWindowState(FileBuffer& b) override;
  void RestoreWindowState(FileBuffer& b, const WindowStateBytes& state) override;

 private:
  // Window states that an undo snapshot put back; applied again once the restored text has
  // been announced (the LinesChanged of the whole buffer would otherwise collapse them).
  struct RestoredState {
    FileBuffer* buffer;
    WindowStateBytes state;
  };

  DocumentWindow* StateWindow(const FileBuffer& buffer) const;
  void ApplyState(FileBuffer& buffer, const WindowStateBytes& state);
  void Touch(FileBuffer& b, int32_t first, int32_t last);

  std::vector<std::unique_ptr<DocumentWindow>> owned_;
  std::vector<DocumentWindow*> created_;    // newest first
  std::vector<DocumentWindow*> activated_;  // current first
  int32_t nextId_ = 1;
  std::vector<RestoredState> restored_;
  WindowMetrics* metrics_ = nullptr;
  EditOptionsProvider options_;
  MarginMarkQuery marks_;
  DisplayQuery display_;
};

}  // namespace codalith
