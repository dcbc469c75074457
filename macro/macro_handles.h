#pragma once
// The small integers through which macros name buffers (1..99), windows (1..99) and projects
// (1..14). An object keeps its handle while it exists; a handle whose object is gone (a closed
// buffer, a destroyed window, a closed project) is free again and no longer valid.

#include <array>
#include <cstdint>

#include "base/window_id.h"
#include "project/project_db.h"

namespace codalith {

struct App;
struct FileBuffer;
struct DocumentWindow;

class MacroHandles {
 public:
  static constexpr int32_t kMaxBuffers = 99;
  static constexpr int32_t kMaxWindows = 99;
  static constexpr int32_t kMaxProjects = 14;

  // The handle of the object (its old one, else the first free slot); 0 for none or when every
  // slot is taken.
  int32_t OfBuffer(FileBuffer* buffer);
  int32_t OfWindow(const DocumentWindow* window);
  int32_t OfProject(ProjectHandle project);

  // The live object of a handle, or null (kNoProject) when the handle is not valid.
  FileBuffer* Buffer(int32_t handle);
  DocumentWindow* Window(App& app, int32_t handle);
  ProjectHandle Project(int32_t handle);

  void ForgetProject(int32_t handle);
  void Clear();

 private:
  std::array<FileBuffer*, kMaxBuffers + 1> buffers_{};
  std::array<int32_t, kMaxWindows + 1> windows_{};  // WindowId values, 0 for free
  std::array<ProjectHandle, kMaxProjects + 1> projects_{};
  bool projectsReady_ = false;
};

}  // namespace codalith
