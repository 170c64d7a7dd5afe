// SPDX-License-Identifier: Apache-2.0
// What a board needs of an Internet mail (RFC 5322, MIME), read by GMime.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace receive {

struct Mail {
  // The first From: mailbox, decoded (UTF-8); both empty without From:.
  std::string from_address, from_name;
  // The header fields as the mail has them, decoded from RFC 2047 and
  // unfolded (UTF-8); empty when the mail lacks them.
  std::string from_line, reply_to_line, to_line, date_line, subject;
  std::optional<std::time_t> date;  // the Date:, when it can be read
  // The body as the board shows it: CP437, LF-ended lines (see mime_body.h).
  std::string body;
};

// The mail in `bytes`, or nothing when they hold no header field at all.
std::optional<Mail> read_mail(std::string_view bytes);

}  // namespace receive
