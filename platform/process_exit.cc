/*
 * Flushes both standard streams, then _exit skips every exit handler.
 */
#include "platform/process_exit.h"

#include <unistd.h>

#include <cstdio>

namespace codalith {

void ExitProcessNow(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(status);
}

}  // namespace codalith
