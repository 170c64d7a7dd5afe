// SPDX-License-Identifier: Apache-2.0
// Property checks of the fuzz targets.  A failed check prints what was
// expected and what came, then aborts: libFuzzer keeps the input that did it.
// The message is only composed when the check fails, so that checks cost
// little on the millions of inputs that pass.
#pragma once

#include <string>

namespace fuzz {

[[noreturn]] void fail(const std::string& what);
[[noreturn]] void fail_eq(const std::string& got, const std::string& expected, const std::string& what);
[[noreturn]] void fail_eq(long got, long expected, const std::string& what);

// A readable rendering of bytes: printable ASCII as it is, the rest as \xHH.
std::string show(const std::string& bytes);

}  // namespace fuzz

#define FUZZ_CHECK(ok, what)        \
  do {                              \
    if (!(ok)) ::fuzz::fail(what);  \
  } while (false)

#define FUZZ_CHECK_EQ(got, expected, what)                  \
  do {                                                      \
    const auto& fuzz_got_ = (got);                          \
    const auto& fuzz_expected_ = (expected);                \
    if (!(fuzz_got_ == fuzz_expected_))                     \
      ::fuzz::fail_eq(fuzz_got_, fuzz_expected_, what);     \
  } while (false)
