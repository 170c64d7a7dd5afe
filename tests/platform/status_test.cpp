// SPDX-License-Identifier: Apache-2.0
// A Result holds a value or the failure that stands for it, never neither.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/status.h"

namespace {

TEST(Result, HoldsTheValueOrTheFailure) {
  const dos::Result<std::string> value(std::string("x"));
  ASSERT_TRUE(value);
  EXPECT_EQ(*value, "x");
  EXPECT_TRUE(value.status().ok());
  const dos::Result<std::string> failed(dos::Status(ENOENT, "cannot open"));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.status().code(), ENOENT);
  EXPECT_EQ(failed.status().reason(), "cannot open: No such file or directory");
}

// Made from a success, a Result would be neither: the program ends there.
TEST(ResultDeathTest, MadeFromASuccessEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH({ const dos::Result<int> neither{dos::Status()}; (void)neither; }, "");
}

}  // namespace
