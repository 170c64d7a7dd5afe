// SPDX-License-Identifier: Apache-2.0
// Where a Linux program looked for the board's files, for its messages: a
// sysop whose --board points at the wrong place sees it on the line.
#pragma once

#include <string>

namespace cli {

// Makes the board directory `board` (--board; empty: none given) the
// current directory, for the whole run, before PTK.CFG is read: empty, or
// the problem when it cannot, "cannot enter the board directory DIR: why".
std::string enter_board(const std::string& board);

// The current directory as a whole path (the board directory, once
// --board has been entered); `board`, or "." without one, when the
// current directory cannot be named.
std::string board_here(const std::string& board);

}  // namespace cli
