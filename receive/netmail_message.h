// SPDX-License-Identifier: Apache-2.0
// A stored netmail message (FTS-0001) made from a mail: the 190-byte header
// laid out as the tosser reads it (common/netmail_layout.h), then the text.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace receive {

// The first line of every text: a kludge of exactly the 28 bytes the
// tosser skips by default (0x01, the text, CR), which a tosser that drops
// kludges drops too.
constexpr char kKludge[] = "\x01PID: ptk-receive, Internet\r";
static_assert(sizeof kKludge - 1 == 28, "the kludge line is the 28 bytes the tosser skips");

struct Netmail {
  std::string fromUser;  // CP437, cut to 35 bytes by compose_netmail
  std::string toUser;    // the user number in decimal
  std::string subject;   // CP437, cut to 71 bytes
  std::time_t written;   // when the mail was written, shown in local time
  std::string text;      // the text, kludge first, lines ending in CR
};

// "01 Jan 86  02:34:56": `t` in local time as FTS-0001 writes a date.
std::string fts_date(std::time_t t);

// The bytes of the message file: the header (private, every word but the
// attribute 0), the text, and the NUL that ends it.
std::string compose_netmail(const Netmail& m);

}  // namespace receive
