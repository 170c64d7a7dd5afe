// SPDX-License-Identifier: Apache-2.0
// One run of the tosser: debug level, PTK.CFG, then the scan of the netmail
// directory by message number, delivering each message whose addressee is a
// WWIV user.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ptk {

// Longest directories whose paths fit an 80-byte buffer: 70 + "32767.MSG",
// and 67 + "INTERNET.DAT".
constexpr std::size_t kMaxNetmailDir = 70;
constexpr std::size_t kMaxDataDir = 67;

// The debug level that the first argument asks for (its second character D
// or d, its third the level), or 0 without one.
std::int16_t debug_level(int argc, const char* const* argv);

// The whole run; returns the exit status (0 at its end, 1 on a failure).
int run(int argc, const char* const* argv);

}  // namespace ptk
