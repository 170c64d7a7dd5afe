// SPDX-License-Identifier: Apache-2.0
// The checks a run makes of PTK.CFG before it touches a message.  Each
// refusal is told on standard output and ends the run: a configuration
// that would deliver into a file the board never reads, or find nothing
// ever, must not pass in silence.
#pragma once

#include "common/ptk_cfg.h"

namespace ptk {

// Longest directories whose paths fit an 80-byte buffer: 70 + "32767.MSG",
// and 67 + "INTERNET.DAT".
constexpr std::size_t kMaxNetmailDir = 70;
constexpr std::size_t kMaxDataDir = 67;

// Checks `c` as read from PTK.CFG, in order: the numbers, then (with the
// directories' line ends cut, in place) their lengths, their trailing
// backslashes, their drives' mappings, and whether each can be used.  False
// after the first refusal, which has been told.
bool accept_config(cfg::Config& c);

}  // namespace ptk
