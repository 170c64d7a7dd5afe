// SPDX-License-Identifier: Apache-2.0
// Mails of every common shape through ptk-receive into a sample board, and
// what the board's user then reads.
#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace {

TEST(Receive, Placeholder) { SUCCEED(); }

}  // namespace
