// SPDX-License-Identifier: Apache-2.0
// What was saved against the board's own CONFIG.DAT (common/board_config.h),
// which says what the board itself takes: its data directory, the length of
// its user records and the most users it takes.  PTK delivers nothing by
// name while the record length differs, and never finds by name a user at
// or above MAXUSERS; so setup tells each disagreement after the form, as it
// tells what PTK would refuse.  The form and the file stay as they are.
#pragma once

#include <string>
#include <vector>

#include "common/ptk_cfg.h"

namespace setup {

// One sentence for each value of `c` (its directories' line ends cut) that
// the board's CONFIG.DAT, in the current directory, disagrees with; none
// without a CONFIG.DAT that reads as the board's.  A data directory that is
// not the board's makes the other two values of CONFIG.DAT no evidence, so
// it is told alone.
std::vector<std::string> board_disagreements(const cfg::Config& c);

}  // namespace setup
