// SPDX-License-Identifier: Apache-2.0
// The run's look at PTK.CFG before it touches a message: each refusal is
// told on standard output and ends the run.
#pragma once

#include "common/cfg_refusal.h"
#include "common/ptk_cfg.h"

namespace ptk {

// Checks `c` as read from PTK.CFG (cfg::refusal, which cuts the
// directories' line ends in place).  False after the first refusal, which
// has been told.
bool accept_config(cfg::Config& c);

}  // namespace ptk
