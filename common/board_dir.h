// SPDX-License-Identifier: Apache-2.0
// The board directory of a Linux program's --board: entered by main before
// anything is read, and named in the messages, so that a sysop whose
// --board points at the wrong place sees it on the line.
#pragma once

#include <string>

namespace board_dir {

// Makes the board directory `board` (--board; empty: none given) the
// current directory, for the whole run, before PTK.CFG is read: empty, or
// the problem when it cannot, "cannot enter the board directory DIR: why".
std::string enter(const std::string& board);

// The current directory as a whole path (the board directory, once
// entered); `board`, or "." without one, when the current directory cannot
// be named.
std::string here(const std::string& board);

}  // namespace board_dir
