// SPDX-License-Identifier: Apache-2.0
// One run of the tosser: PTK.CFG, then the scan of the netmail directory by
// message number, delivering each message whose addressee is a WWIV user.
#pragma once

#include <cstdint>

#include "common/ptk_cfg.h"
#include "ptk/fido_text.h"

namespace ptk {

// Tosses the netmail directory of `c` (accepted by accept_config) at
// debug level `debug`, the messages' text carried as `text` says; returns
// the exit status: 0 when there was nothing to report, 1 when something
// was reported or the run failed.
int run(const cfg::Config& c, std::int16_t debug, TextMode text = TextMode::gateway);

}  // namespace ptk
