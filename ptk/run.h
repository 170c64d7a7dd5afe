// SPDX-License-Identifier: Apache-2.0
// One run of the tosser: PTK.CFG, then the scan of the netmail directory by
// message number, delivering each message whose addressee is a WWIV user.
#pragma once

#include <cstdint>

#include "common/ptk_cfg.h"
#include "platform/status.h"
#include "ptk/fido_text.h"

namespace ptk {

// Tosses the netmail directory of `c` (accepted by accept_config) at
// debug level `debug`, the messages' text carried as `text` says; returns
// the exit status: 0 when there was nothing to report, 1 when something
// was reported or the run failed.
int run(const cfg::Config& c, std::int16_t debug, TextMode text = TextMode::gateway);

// The DOS path of message `x` in the netmail directory of `c` ("n.MSG").
void message_path(const cfg::Config& c, std::int16_t x, char (&fn)[cfg::kValueSize]);

// How many messages the netmail directory holds numbered `from` or above
// (names n.MSG in any case, n decimal without leading zeros).  Fails when
// the directory cannot be listed.
dos::Result<long> messages_from(const char* netmail_dir, std::int16_t from);

}  // namespace ptk
