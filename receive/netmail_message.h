// SPDX-License-Identifier: Apache-2.0
// A stored netmail message (FTS-0001) made from a mail: the 190-byte header
// laid out as the tosser reads it (common/netmail_layout.h), then the text.
#pragma once

#include <string>

#include "common/netmail_message.h"

namespace receive {

// The first line of every text.
inline const std::string kKludge = netmail::pid_kludge("ptk-receive, Internet");

using netmail::compose_netmail;
using netmail::fts_date;
using netmail::Netmail;

}  // namespace receive
