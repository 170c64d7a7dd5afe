// SPDX-License-Identifier: Apache-2.0
// A run of ptk-send: the gateway node's packets claimed, each mail handed
// to the mail server and its packet marked processed, the rest kept.
#pragma once

#include "common/outcome.h"
#include "send/exit_status.h"
#include "send/options.h"

namespace send {

// Sends, or with --check shows what would be sent and changes nothing.
outcome::Report run(const Options& o);

}  // namespace send
