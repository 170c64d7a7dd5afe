// SPDX-License-Identifier: Apache-2.0
// A stored netmail message (FTS-0001) made from a mail: the 190-byte header
// laid out as the tosser reads it (common/netmail_layout.h), then the text.
#pragma once

#include "common/netmail_message.h"

namespace receive {

// The first line of every text: a kludge of exactly the 28 bytes the
// tosser skips by default (0x01, the text, CR), which a tosser that drops
// kludges drops too.
constexpr char kKludge[] = "\x01PID: ptk-receive, Internet\r";
static_assert(sizeof kKludge - 1 == 28, "the kludge line is the 28 bytes the tosser skips");

using netmail::compose_netmail;
using netmail::fts_date;
using netmail::Netmail;

}  // namespace receive
