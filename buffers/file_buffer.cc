/*
 * Keeps the program-wide list of buffers. g_owned holds each FileBuffer by unique_ptr while g_list
 * keeps the same pointers newest first, and AddBuffer and FreeFileBuffer always change both
 * together. NewFileBuffer builds a buffer of one empty line whose single run points at that line's
 * terminator, which is appended either to the shared scratch file or to a new temporary file of
 * the buffer's own. While SetKeepDiscardedFiles(true) is in force, DiscardOwnFile closes files
 * instead of deleting them and keeps their paths until TakeDiscardedFiles hands them over.
 * SomethingChanged and CommandFailed are plain program-wide flags that other modules set and
 * clear.
 */
#include "buffers/file_buffer.h"

#include <utility>

#include <algorithm>

#include "buffers/edit_bracket.h"
#include "buffers/line_store.h"
#include "buffers/line_store_detail.h"
#include "buffers/private_copy.h"
#include "buffers/undo.h"
#include "storage/disk_file_table.h"

namespace codalith {
namespace {

// Ownership only; lookups and iteration go through g_list, so the order here does not matter.
std::vector<std::unique_ptr<FileBuffer>> g_owned;
std::vector<FileBuffer*> g_list;  // newest first
bool g_somethingChanged = false;
// Switches DiscardOwnFile from deleting at once to closing and recording the path in g_discarded.
bool g_keepDiscarded = false;
std::vector<std::string> g_discarded;
bool g_commandFailed = false;

}  // namespace

// kLf breaks to the shared return, so an enumerator value that no case names also yields "\n".
std::string_view LineEndText(LineEnd e) {
  switch (e) {
    case LineEnd::kCrLf:
      return "\r\n";
    case LineEnd::kCr:
      return "\r";
    case LineEnd::kLf:
      break;
  }
  return "\n";
}

const std::vector<FileBuffer*>& AllFileBuffers() {
  return g_list;
}

namespace detail {

FileBuffer* AddBuffer(std::unique_ptr<FileBuffer> buffer) {
  FileBuffer* b = buffer.get();
  g_owned.push_back(std::move(buffer));
  // Inserting at the front keeps g_list newest first, so FindFileBuffer returns the newest buffer
  // when two share a name.
  g_list.insert(g_list.begin(), b);
  return b;
}

// Each call removes the front entry from g_list, so the loop ends. deleteFile is false, so user
// files are only closed; private copies are still discarded.
void FreeAllBuffers() {
  while (!g_list.empty()) FreeFileBuffer(g_list.front(), /*deleteFile=*/false);
}

}  // namespace detail

FileBuffer* NewFileBuffer(std::string_view name, bool ownFile) {
  auto b = std::make_unique<FileBuffer>();
  b->name = std::string(name);
  // The empty line is its terminator alone: with LF it stores 1 byte and has no text.
  const std::string_view emptyLine = LineEndText(b->newLineEnd);
  int file = ScratchFile();
  uint32_t offset = 0;
  if (ownFile) {
    file = DiskFiles().NewTempFile("TFXXXXXX", std::nullopt, TempDirectory(), nullptr);
    if (file == kNoDiskFile) return nullptr;
    // If the append fails, the new temporary file is discarded so that nothing is left open.
    auto at = detail::AppendQuietly(file, emptyLine);
    if (!at) {
      DiskFiles().DiscardDiskFile(file);
      return nullptr;
    }
    offset = *at;
    b->backingFile = file;
  } else {
    auto at = detail::AppendToScratch(emptyLine);
    if (!at) return nullptr;
    offset = *at;
  }
  b->runs = RunTable(file);
  b->runs.entries().insert(b->runs.entries().begin(),
                           LineRun::Make(0, file, offset, /*changed=*/false));
  b->runs.sentinel().firstLine = 1;
  // With an own file the sentinel's offset lies just past the empty line: an append at offset 0
  // with LF gives 1. In the scratch case it stays 0.
  b->runs.sentinel().offset = ownFile ? offset + static_cast<uint32_t>(emptyLine.size()) : 0;
  // The line table records the one line's stored length (terminator included) and its terminator
  // kind, matching the run above.
  b->lines.PushBack(static_cast<uint32_t>(emptyLine.size()), b->newLineEnd);
  b->lineCount = 1;
  detail::DebugCheck(*b);
  return detail::AddBuffer(std::move(b));
}

void FreeFileBuffer(FileBuffer* b, bool deleteFile) {
  if (!b) return;
  CancelPrivateCopy(*b);
  detail::DropPending(*b);
  detail::RunsChanged();
  DropUndoList(*b);
  // The scratch file is shared by every buffer, so it is never closed or discarded here.
  if (b->backingFile != kNoDiskFile && b->backingFile != ScratchFile()) {
    // A private copy, like a file deleted on request, goes through DiscardOwnFile. A user's file
    // is only closed.
    if (deleteFile || (b->flags & kBufPrivateCopy))
      DiscardOwnFile(b->backingFile);
    else
      DiskFiles().CloseDiskFile(b->backingFile);
  }
  g_list.erase(std::remove(g_list.begin(), g_list.end(), b), g_list.end());
  // Erasing from g_owned destroys the FileBuffer, so the caller's pointer is dangling from here
  // on.
  g_owned.erase(std::remove_if(g_owned.begin(), g_owned.end(),
                               [b](const std::unique_ptr<FileBuffer>& p) { return p.get() == b; }),
                g_owned.end());
}

FileBuffer* FindFileBuffer(std::string_view name) {
  for (FileBuffer* b : g_list)
    if (b->name == name) return b;
  return nullptr;
}

namespace {

FileBuffer* NewSpecialBuffer(std::string_view name, BufferRole role) {
  FileBuffer* b = NewFileBuffer(name, /*ownFile=*/false);
  if (!b) return nullptr;
  b->role = role;
  b->flags |= kBufHidden;
  return b;
}

}  // namespace

bool CreateSpecialBuffers(SpecialBuffers& special) {
  if (!special.clipboard) special.clipboard = NewSpecialBuffer("Clipboard", BufferRole::Clipboard);
  if (!special.scratch) special.scratch = NewSpecialBuffer("Scratch", BufferRole::Scratch);
  return special.clipboard && special.scratch;
}

void DiscardOwnFile(int file) {
  if (!g_keepDiscarded) {
    DiskFiles().DiscardDiskFile(file);
    return;
  }
  // The path is read before the file is closed, and an empty path is not recorded.
  std::string path = DiskFiles().filePath(file);
  DiskFiles().CloseDiskFile(file);
  if (!path.empty()) g_discarded.push_back(std::move(path));
}

void SetKeepDiscardedFiles(bool keep) {
  g_keepDiscarded = keep;
}

void KeepDiscardedFile(std::string path) {
  g_discarded.push_back(std::move(path));
}

std::vector<std::string> TakeDiscardedFiles() {
  // std::exchange hands over the list and leaves it empty, so each path is returned once.
  return std::exchange(g_discarded, {});
}

bool SomethingChanged() {
  return g_somethingChanged;
}
void SetSomethingChanged(bool value) {
  g_somethingChanged = value;
}
bool CommandFailed() {
  return g_commandFailed;
}
void SetCommandFailed(bool value) {
  g_commandFailed = value;
}

}  // namespace codalith
