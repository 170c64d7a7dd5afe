// SPDX-License-Identifier: Apache-2.0
// A stored netmail message (FTS-0001) made by one of our programs: the
// 190-byte header laid out as the tosser reads it (netmail_layout.h), then
// the text (Linux only).
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

#include "common/netmail_layout.h"

namespace netmail {

// The first line of every text our programs write: a PID kludge, 0x01,
// "PID: ", who wrote it and CR, of exactly the 28 bytes the tosser skips by
// default, which a tosser that drops kludges drops too.  `who` is the 21
// bytes that leaves: "ptk-receive, Internet".
template <std::size_t N>
std::string pid_kludge(const char (&who)[N]) {
  static_assert(6 + (N - 1) + 1 == kTextSkip, "the kludge line is the 28 bytes the tosser skips");
  return std::string("\x01PID: ") + who + "\r";
}

// What the text of every message of ours has right after its kludge line,
// the 28 bytes the tosser skips: a line end of its own.  The tosser copies
// the text right after its record's separator, which ends in no line
// break, so that the first line of the text would run into it.
inline constexpr char kAfterKludge[] = "\r";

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

}  // namespace netmail
