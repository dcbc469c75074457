#pragma once
// The page setup's section of the configuration file: the 216-byte record of
// editor/print_job.h.

namespace codalith {

void RegisterPageSetupSection();

}  // namespace codalith
