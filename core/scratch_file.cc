#include "core/scratch_file.h"

#include "buffers/line_store.h"
#include "core/app.h"
#include "storage/disk_file_table.h"
#include "storage/page_cache.h"

namespace codalith {

bool InitializeDiskFiles(App& app) {
  std::optional<long> fileBufs = app.settings.GetNumber("FileBufs");
  long kb = fileBufs.value_or(0);
  return InitDiskFiles(CachePagesForFileBufs(fileBufs ? &kb : nullptr));
}

bool CreateScratchFile(App& app) {
  app.scratchFile =
      DiskFiles().NewTempFile("TFXXXXXX", std::nullopt, app.dirs.program, &app.scratchPath);
  if (app.scratchFile == kNoDiskFile) return false;
  // Every changed line is appended to the scratch file; new buffers' own files go to the
  // temporary directory.
  return InitLineStore(app.scratchFile, app.dirs.temp);
}

void DiscardScratchFile(App& app) {
  if (app.scratchFile == kNoDiskFile) return;
  ShutdownLineStore();
  app.specialBuffers = {};  // the line store freed them
  DiskFiles().DiscardDiskFile(app.scratchFile);
  app.scratchFile = kNoDiskFile;
  app.scratchPath.clear();
}

void FlushLineStoreCache(App& app) {
  if (app.scratchFile == kNoDiskFile) return;
  WritePendingLine();
  for (int file = 0; file < kDiskFileSlots; ++file)
    if (DiskFiles().Get(file)) DiskFiles().FlushDiskFile(file, /*sync=*/false);
}

void ReleaseDiskFiles(App&) {
  ShutdownDiskFiles();
}

}  // namespace codalith
