// SPDX-License-Identifier: Apache-2.0
// What PTK.CFG must be before a program touches a message: a configuration
// that would deliver into a file the board never reads, or find nothing
// ever, must not pass in silence.
#pragma once

#include <cstddef>
#include <string>

#include "common/ptk_cfg.h"

namespace cfg {

// Longest directories whose paths fit an 80-byte buffer: 70 + "32767.MSG",
// and 67 + "INTERNET.DAT".
constexpr std::size_t kMaxNetmailDir = 70;
constexpr std::size_t kMaxDataDir = 67;

// A UTF-8 byte order mark, which a Windows editor may put at the start of
// the file it saves.  PTK reads it as the first bytes of the netmail
// directory, as it reads every byte of the file; a refusal of that
// directory names the mark, which the directory's text would not show.
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
bool begins_with_byte_order_mark(const char* text);

// Checks `c` as read from PTK.CFG, in order: the numbers, then (with the
// directories' line ends cut, in place) their lengths, their trailing
// backslashes, their drives' mappings, and whether each can be used.  The
// first refusal, as one sentence without its final "!" ("The netmail
// directory in PTK.CFG must end with a backslash"), or empty when `c` is
// accepted.
std::string refusal(Config& c);

// The part of refusal() that the values alone decide, whatever the host
// holds: the numbers, the directories' lengths and trailing backslashes
// (their line ends cut in place).  What setup checks after its save: the
// drives and directories are the run's to check, under the mapping the
// run is given.
std::string value_refusal(Config& c);

}  // namespace cfg
