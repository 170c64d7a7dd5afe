// SPDX-License-Identifier: Apache-2.0
// ptk --check: what a run would do now, told and changing nothing.  It
// opens nothing for writing, and creates, deletes or locks nothing, so it
// is safe beside a running board and a running PTK.  Every decision it
// shows is made by the code the run uses.
#pragma once

#include "common/ptk_cfg.h"
#include "ptk/fido_text.h"

namespace ptk {

// Tells the configuration `c` as read from PTK.CFG, the files it names and
// each message's fate for a run that carries the text as `text` says;
// returns 0 when a run would accept the configuration, 1 when it would
// refuse it or deliver nothing by name (USER_REC_LEN is wrong).
int check(cfg::Config c, TextMode text = TextMode::gateway);

}  // namespace ptk
