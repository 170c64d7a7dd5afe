// SPDX-License-Identifier: Apache-2.0
// What a board needs of an Internet mail (RFC 5322, MIME), read by GMime.
#pragma once

#include <cstddef>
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
  std::size_t body_unread = 0;  // bytes of text the body had past what was read
};

// The mail in `bytes`, or nothing when they hold no header field at all.
std::optional<Mail> read_mail(std::string_view bytes);

// The same for the mail in the file open as descriptor `fd`, which it
// takes over and closes.  The parts are read from the file as they are
// needed, so a mail of any size takes little memory.
std::optional<Mail> read_mail_from(int fd);

}  // namespace receive
