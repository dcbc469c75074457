#pragma once
// The texts of the messages of one kind ("error", "question", "info") a batch front end
// recorded, in order.

#include <string>
#include <vector>

#include "app/batch_frontend.h"

namespace codalith::testing {

inline std::vector<std::string> AlertTexts(const BatchFrontend& frontend, const char* kind) {
  std::vector<std::string> out;
  const std::string prefix = std::string(kind) + ": ";
  for (const auto& l : frontend.lines)
    if (l.rfind(prefix, 0) == 0) out.push_back(l.substr(prefix.size()));
  return out;
}

}  // namespace codalith::testing
