/*
 * Checks how CachePagesForFileBufs turns a kilobyte setting into a page count: two pages per
 * kilobyte, held within kMinCachePages and kMaxCachePages, with ORLBUFS consulted only when no
 * setting is passed.
 */
#include "storage/page_cache.h"

#include <stdlib.h>

#include <gtest/gtest.h>

namespace codalith {
namespace {

TEST(PageCacheSize, TakesTwicePagesPerKilobyteWithinTheBounds) {
  // Cleared first so a leftover environment value cannot change the nullptr case, which expects
  // the built-in default.
  unsetenv("ORLBUFS");
  const struct {
    long kb;
    int pages;
  } cases[] = {{64, 128},  {1, kMinCachePages},      {0, kMinCachePages}, {-5, kMinCachePages},
               {100, 200}, {1 << 30, kMaxCachePages}};
  for (const auto& c : cases) EXPECT_EQ(CachePagesForFileBufs(&c.kb), c.pages) << c.kb;
  EXPECT_EQ(CachePagesForFileBufs(nullptr), 2 * kDefaultFileBufsKb);
  // Without the setting, the environment decides.
  setenv("ORLBUFS", "10", 1);
  EXPECT_EQ(CachePagesForFileBufs(nullptr), 20);
  long kb = 32;
  EXPECT_EQ(CachePagesForFileBufs(&kb), 64);  // the setting wins
  unsetenv("ORLBUFS");
}

}  // namespace
}  // namespace codalith
