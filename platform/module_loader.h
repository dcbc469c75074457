#pragma once
// Loading a shared module of the program (the window module) and finding its entry point.

#include <string>

namespace codalith {

struct ModuleSymbol {
  void* address = nullptr;    // nullptr when the module or the symbol was not found
  bool moduleLoaded = false;  // false: the module itself could not be loaded
  std::string error;          // the loader's reason when address is nullptr
};

// Loads the module at `path` and looks up `symbol` in it. A loaded module stays loaded until
// the process ends.
ModuleSymbol LoadModuleSymbol(const std::string& path, const char* symbol);

}  // namespace codalith
