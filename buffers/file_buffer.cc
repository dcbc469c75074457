#include "buffers/file_buffer.h"

#include <algorithm>

#include "buffers/edit_bracket.h"
#include "buffers/line_store.h"
#include "buffers/line_store_detail.h"
#include "buffers/undo.h"
#include "storage/disk_file_table.h"

namespace codalith {
namespace {

std::vector<std::unique_ptr<FileBuffer>> g_owned;
std::vector<FileBuffer*> g_list;  // newest first
FileBuffer* g_clipboard = nullptr;
FileBuffer* g_scratch = nullptr;
const FileBuffer* g_macroBuffer = nullptr;
bool g_somethingChanged = false;
bool g_commandFailed = false;

}  // namespace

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

bool FileBuffer::special() const {
  return this == g_clipboard || this == g_scratch;
}

const std::vector<FileBuffer*>& AllFileBuffers() {
  return g_list;
}

namespace detail {

FileBuffer* AddBuffer(std::unique_ptr<FileBuffer> buffer) {
  FileBuffer* b = buffer.get();
  g_owned.push_back(std::move(buffer));
  g_list.insert(g_list.begin(), b);
  return b;
}

void FreeAllBuffers() {
  while (!g_list.empty()) FreeFileBuffer(g_list.front(), false);
  g_clipboard = g_scratch = nullptr;
  g_macroBuffer = nullptr;
}

}  // namespace detail

FileBuffer* NewFileBuffer(std::string_view name, bool ownFile) {
  auto b = std::make_unique<FileBuffer>();
  b->name = std::string(name);
  const std::string_view emptyLine = LineEndText(b->newLineEnd);
  int file = ScratchFile();
  uint32_t offset = 0;
  if (ownFile) {
    file = NewTempFile("TFXXXXXX", std::nullopt, TempDirectory(), nullptr);
    if (file == kNoDiskFile) return nullptr;
    auto at = detail::AppendQuietly(file, emptyLine);
    if (!at) {
      DiscardDiskFile(file);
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
  b->runs.entries().insert(b->runs.entries().begin(), LineRun::Make(0, file, offset, false));
  b->runs.sentinel().firstLine = 1;
  b->runs.sentinel().offset = ownFile ? offset + static_cast<uint32_t>(emptyLine.size()) : 0;
  b->lengths.push_back(static_cast<uint32_t>(emptyLine.size()));
  b->lineEnds.push_back(b->newLineEnd);
  b->lineCount = 1;
  detail::DebugCheck(*b);
  return detail::AddBuffer(std::move(b));
}

void FreeFileBuffer(FileBuffer* b, bool deleteFile) {
  if (!b) return;
  detail::DropPending(*b);
  detail::RunsChanged();
  DropUndoList(*b);
  if (b->backingFile != kNoDiskFile && b->backingFile != ScratchFile()) {
    if (deleteFile || (b->flags & kBufPrivateCopy))
      DiscardDiskFile(b->backingFile);
    else
      CloseDiskFile(b->backingFile);
  }
  if (b == g_clipboard) g_clipboard = nullptr;
  if (b == g_scratch) g_scratch = nullptr;
  if (b == g_macroBuffer) g_macroBuffer = nullptr;
  g_list.erase(std::remove(g_list.begin(), g_list.end(), b), g_list.end());
  g_owned.erase(std::remove_if(g_owned.begin(), g_owned.end(),
                               [b](const std::unique_ptr<FileBuffer>& p) { return p.get() == b; }),
                g_owned.end());
}

FileBuffer* FindFileBuffer(std::string_view name) {
  for (FileBuffer* b : g_list)
    if (b->name == name) return b;
  return nullptr;
}

bool CreateSpecialBuffers() {
  if (!g_clipboard) {
    g_clipboard = NewFileBuffer("Clipboard", false);
    if (!g_clipboard) return false;
    g_clipboard->flags |= kBufHidden;
  }
  if (!g_scratch) {
    g_scratch = NewFileBuffer("Scratch", false);
    if (!g_scratch) return false;
    g_scratch->flags |= kBufHidden;
  }
  return true;
}

FileBuffer* ClipboardBuffer() {
  return g_clipboard;
}

FileBuffer* ScratchBuffer() {
  return g_scratch;
}

void SetRunningMacroBuffer(const FileBuffer* buffer) {
  g_macroBuffer = buffer;
}

bool IsRunningMacroBuffer(const FileBuffer& buffer) {
  return g_macroBuffer == &buffer;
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
