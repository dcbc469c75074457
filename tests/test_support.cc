/*
 * Implements the shared test helpers. ScopedTempDir makes a fresh folder under TMPDIR, or under
 * /tmp when TMPDIR is unset or empty, and deletes it with everything inside when destroyed. The
 * file helpers read or write a whole file as raw bytes, and PathExists asks stat whether the path
 * resolves.
 */
#include "test_support.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace codalith::testing {

ScopedTempDir::ScopedTempDir() {
  const char* base = getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/codalith-test-XXXXXX";
  // mkdtemp fills in the trailing XXXXXX of the template in place, so it needs the writable buffer
  // from data(). Failure throws, and no folder is left to clean up.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

ScopedTempDir::~ScopedTempDir() {
  std::error_code ec;
  // Make everything removable again (tests take permissions away on purpose).
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Mode 0700 gives the owner read, write and search back on every entry, so remove_all can
    // descend into folders and unlink their contents.
    chmod(it->path().c_str(), 0700);
  }
  std::filesystem::remove_all(path_, ec);
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool PathExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

}  // namespace codalith::testing
