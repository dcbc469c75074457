/*
 * Maps buffers, windows and projects to small integer slots and back, checking on each use that
 * the object still exists and emptying its slot when it does not. Buffers are checked against the
 * list of all file buffers, windows by looking their stored id up in the app's window list, and
 * projects through GetProject. Slot 0 of each array is never handed out, so 0 can stand for "no
 * handle".
 */
#include "macro/macro_handles.h"

#include <algorithm>

#include "buffers/file_buffer.h"
#include "core/app.h"
#include "view/document_window.h"

namespace codalith {
namespace {

bool BufferAlive(const FileBuffer* buffer) {
  const std::vector<FileBuffer*>& all = AllFileBuffers();
  return buffer && std::find(all.begin(), all.end(), buffer) != all.end();
}

}  // namespace

// A slot whose buffer has closed is emptied before the comparison, so this same call can reuse it:
// with slots 1 and 2 live and slot 3 holding a closed buffer, a new buffer gets 3.
int32_t MacroHandles::OfBuffer(FileBuffer* buffer) {
  if (!buffer) return 0;
  int32_t free = 0;
  for (int32_t h = 1; h <= kMaxBuffers; ++h) {
    if (buffers_[h] && !BufferAlive(buffers_[h])) buffers_[h] = nullptr;
    if (buffers_[h] == buffer) return h;
    if (!buffers_[h] && free == 0) free = h;
  }
  if (free != 0) buffers_[free] = buffer;
  return free;
}

FileBuffer* MacroHandles::Buffer(int32_t handle) {
  if (handle < 1 || handle > kMaxBuffers) return nullptr;
  FileBuffer* b = buffers_[handle];
  if (b && !BufferAlive(b)) buffers_[handle] = b = nullptr;
  return b;
}

// Unlike buffers, slots of destroyed windows are not emptied here; a window slot frees only when
// Window fails to find its id.
int32_t MacroHandles::OfWindow(const DocumentWindow* window) {
  if (!window) return 0;
  int32_t free = 0;
  for (int32_t h = 1; h <= kMaxWindows; ++h) {
    if (windows_[h] == window->id.value) return h;
    if (windows_[h] == 0 && free == 0) free = h;
  }
  if (free != 0) windows_[free] = window->id.value;
  return free;
}

DocumentWindow* MacroHandles::Window(App& app, int32_t handle) {
  if (handle < 1 || handle > kMaxWindows || windows_[handle] == 0) return nullptr;
  DocumentWindow* w = app.windows.Find(WindowId{windows_[handle]});
  if (!w) windows_[handle] = 0;
  return w;
}

int32_t MacroHandles::OfProject(ProjectHandle project) {
  if (project == kNoProject) return 0;
  // The array starts value-initialised, so it is filled with kNoProject on first use; Clear also
  // marks it ready.
  if (!projectsReady_) {
    projects_.fill(kNoProject);
    projectsReady_ = true;
  }
  int32_t free = 0;
  for (int32_t h = 1; h <= kMaxProjects; ++h) {
    if (projects_[h] != kNoProject && !GetProject(projects_[h])) projects_[h] = kNoProject;
    if (projects_[h] == project) return h;
    if (projects_[h] == kNoProject && free == 0) free = h;
  }
  if (free != 0) projects_[free] = project;
  return free;
}

ProjectHandle MacroHandles::Project(int32_t handle) {
  // Before the first OfProject or Clear, no project slot has been assigned, so every handle is
  // invalid.
  if (!projectsReady_ || handle < 1 || handle > kMaxProjects) return kNoProject;
  ProjectHandle p = projects_[handle];
  if (p != kNoProject && !GetProject(p)) projects_[handle] = p = kNoProject;
  return p;
}

void MacroHandles::ForgetProject(int32_t handle) {
  if (projectsReady_ && handle >= 1 && handle <= kMaxProjects) projects_[handle] = kNoProject;
}

void MacroHandles::Clear() {
  buffers_.fill(nullptr);
  windows_.fill(0);
  projects_.fill(kNoProject);
  projectsReady_ = true;
}

}  // namespace codalith
