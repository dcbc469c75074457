/*
 * Wraps dlopen and dlsym, binding every symbol at load; the handle is never closed, and dlerror
 * gives each failure's reason.
 */
#include "platform/module_loader.h"

#include <dlfcn.h>

namespace codalith {

ModuleSymbol LoadModuleSymbol(const std::string& path, const char* symbol) {
  ModuleSymbol out;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    out.error = dlerror();
    return out;
  }
  out.moduleLoaded = true;
  out.address = dlsym(handle, symbol);
  if (!out.address) out.error = dlerror();
  return out;
}

}  // namespace codalith
