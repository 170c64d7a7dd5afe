// SPDX-License-Identifier: Apache-2.0
// What ptk --check tells of the record length: each of the board's files
// that shows it (CONFIG.DAT, NAMES.LST, the shape of USER.LST) and what it
// says, then what a run makes of them (common/record_length.h).
#pragma once

#include "common/ptk_cfg.h"
#include "common/record_length.h"

namespace ptk {

// Tells the sources of `r`, weighed for the configuration `c`, and a
// warning for a wrong USER_REC_LEN or a MAXUSERS below the board's.
void tell_record_length(const cfg::Config& c, const users::RecordLength& r);

}  // namespace ptk
