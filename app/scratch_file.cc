/*
 * Sets up the disk-file layer and the program's scratch file in the program directory, and takes
 * both down again.
 */
#include "app/scratch_file.h"

#include <unistd.h>

#include "app/app.h"
#include "buffers/disk_file_table.h"
#include "buffers/page_cache.h"

namespace codalith {

bool InitializeDiskFiles(App& app) {
  std::optional<long> fileBufs = app.settings.GetNumber("FileBufs");
  long kb = fileBufs.value_or(0);
  // An absent FileBufs setting passes null rather than 0, so a missing setting stays distinct from
  // FileBufs=0.
  return InitDiskFiles(CachePagesForFileBufs(fileBufs ? &kb : nullptr));
}

bool CreateScratchFile(App& app) {
  app.scratchFile = NewTempFile("TFXXXXXX", std::nullopt, app.dirs.program, &app.scratchPath);
  return app.scratchFile != kNoDiskFile;
}

void DiscardScratchFile(App& app) {
  // A second call does nothing, because the handle is reset to kNoDiskFile.
  if (app.scratchFile == kNoDiskFile) return;
  DiscardDiskFile(app.scratchFile);
  app.scratchFile = kNoDiskFile;
  app.scratchPath.clear();
}

void ReleaseDiskFiles(App&) {
  ShutdownDiskFiles();
}

}  // namespace codalith
