// SPDX-License-Identifier: Apache-2.0
// Where a Linux program looked for the board's files, for its messages: a
// sysop whose --board points at the wrong place sees it on the line.
#pragma once

#include <string>

namespace cli {

// The current directory as a whole path (the board directory, once
// --board has been entered); `board`, or "." without one, when the
// current directory cannot be named.
std::string board_here(const std::string& board);

}  // namespace cli
