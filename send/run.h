// SPDX-License-Identifier: Apache-2.0
// A run of ptk-send: the gateway node's packets claimed, each mail handed
// to the mail server and its packet marked processed, the rest kept.
#pragma once

#include "send/options.h"
#include "send/report.h"

namespace send {

// Sends, or with --check shows what would be sent and changes nothing.
Report run(const Options& o);

}  // namespace send
