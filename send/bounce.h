// SPDX-License-Identifier: Apache-2.0
// The netmail message that tells a user a mail was not sent, from
// MAILER-DAEMON, dropped into the netmail directory for the next PTK run
// to deliver.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "common/netmail_drop.h"
#include "common/netmail_message.h"
#include "common/ptk_cfg.h"

namespace send {

// The first line of its text.
inline const std::string kKludge = netmail::pid_kludge("ptk-send, mail server");

struct NotSent {
  std::uint16_t unum = 0;  // the user who wrote it
  std::string to;          // the address, as typed (CP437)
  std::string title;       // CP437
  std::string reason;      // why, in a sentence (ASCII)
  std::string said;        // what the mail server said, or empty
};

// The message: to the user by number, subject "Not sent: TITLE", the text
// naming the address, the title, the reason and the mail server's words.
netmail::Netmail not_sent_message(const NotSent& n, std::time_t now);

// What became of the message that tells the user.
struct Told {
  std::optional<int> number;  // its number, none when no number below MAX_SEARCH is free
  // The failure of the drop's last step (the directory's flush): the
  // message has its name then and is delivered, but the sysop is to hear.
  dos::Status finished;
};

// Drops it into the netmail directory of `c`, or the failure (nothing
// dropped then).
dos::Result<Told> tell_user(const cfg::Config& c, const NotSent& n, std::time_t now);

}  // namespace send
