#pragma once
// The platform's file choosers (Open and Save As), with the program's defaults: the starting
// folder is the given path's, a default extension is added to a name typed without one, and the
// Save As chooser passes its file type (the filter index) in and out. A front end without
// choosers asks for the name with a one-line prompt, so scripts answer them with "prompt NAME".

#include <string>
#include <string_view>
#include <vector>

namespace codalith {

class Frontend;

struct FileChooserRequest {
  enum class Mode { Open, Save };
  Mode mode = Mode::Open;
  std::string title;
  // "Label (*.c *.h)" entries; the chooser shows them as its file types.
  std::vector<std::string> filters;
  std::string path;  // starting folder and name
  bool mustExist = false;
  int filterIndex = 0;
};

struct FileChooserAnswer {
  std::string path;
  int filterIndex = 0;
};

// True when a file was chosen: `path` receives it (with `defaultExtension` added when the
// chosen name has no extension). The title defaults to "Open", the filter to all files.
bool ChooseOpenFile(Frontend& frontend, std::string_view title,
                    const std::vector<std::string>& filters, std::string_view defaultExtension,
                    std::string& path, bool mustExist);
// The same for Save As (title "Save As"); `filterIndex` is the file type shown first and
// receives the one chosen.
bool ChooseSaveFile(Frontend& frontend, std::string_view title,
                    const std::vector<std::string>& filters, std::string_view defaultExtension,
                    std::string& path, int& filterIndex);

// `name` with ".EXT" added when its last component has no extension.
std::string WithDefaultExtension(const std::string& name, std::string_view extension);

}  // namespace codalith
