/*
 * Puts the program's defaults around the front end's file chooser. ChooseOpenFile and
 * ChooseSaveFile each set the request's mode and mode-specific fields, then hand it to Choose.
 * Choose fills in the title, filters and starting path, asks the front end, and adds the default
 * extension to the answer. Choose changes the caller's path, and for Save the filter index, only
 * when a name comes back.
 */
#include "base/file_chooser.h"

#include "base/frontend.h"

namespace codalith {

namespace {

// The single filter offered when the caller gives none.
constexpr const char* kAllFiles = "All Files (*)";

bool Choose(Frontend& frontend, FileChooserRequest request, std::string_view defaultTitle,
            std::string_view title, const std::vector<std::string>& filters,
            std::string_view defaultExtension, std::string& path, int* filterIndex) {
  request.title = std::string(title.empty() ? defaultTitle : title);
  request.filters = filters;
  request.path = path;
  if (request.filters.empty()) request.filters.push_back(kAllFiles);
  std::optional<FileChooserAnswer> answer = frontend.ChooseFile(request);
  // A cancel or an empty name returns false with `path` and `filterIndex` untouched.
  if (!answer || answer->path.empty()) return false;
  path = WithDefaultExtension(answer->path, defaultExtension);
  // Only the Save chooser passes a pointer, so the Open chooser never reports a file type.
  if (filterIndex) *filterIndex = answer->filterIndex;
  return true;
}

}  // namespace

// Adds the extension only when the last component has no dot. With "c", "src/main" gives
// "src/main.c" and "src/main.h" stays as it is. "v1.2/readme" gives "v1.2/readme.c" because its
// dot comes before the last slash.
std::string WithDefaultExtension(const std::string& name, std::string_view extension) {
  if (extension.empty()) return name;
  size_t slash = name.rfind('/');
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return name;
  return name + "." + std::string(extension);
}

bool ChooseOpenFile(Frontend& frontend, std::string_view title,
                    const std::vector<std::string>& filters, std::string_view defaultExtension,
                    std::string& path, bool mustExist) {
  FileChooserRequest request;
  request.mode = FileChooserRequest::Mode::Open;
  request.mustExist = mustExist;
  return Choose(frontend, std::move(request), "Open", title, filters, defaultExtension, path,
                nullptr);
}

bool ChooseSaveFile(Frontend& frontend, std::string_view title,
                    const std::vector<std::string>& filters, std::string_view defaultExtension,
                    std::string& path, int& filterIndex) {
  FileChooserRequest request;
  request.mode = FileChooserRequest::Mode::Save;
  // The caller's index picks the file type shown first; Choose writes back the one the user
  // picked.
  request.filterIndex = filterIndex;
  return Choose(frontend, std::move(request), "Save As", title, filters, defaultExtension, path,
                &filterIndex);
}

}  // namespace codalith
