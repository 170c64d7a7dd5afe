// SPDX-License-Identifier: Apache-2.0
// What a board needs of an Internet mail (RFC 5322, MIME), read by GMime
// as a mail reader reads it, every text in code page 437.
#pragma once

#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

namespace receive {

// Every text is CP437 (see cp437_text.h), the header fields decoded from
// RFC 2047 and on one line each.
struct Mail {
  // The first From: mailbox; both empty without From:.
  std::string from_address, from_name;
  // The header fields as the mail has them; empty when it lacks them.
  std::string from_line, reply_to_line, to_line, date_line, subject;
  std::optional<std::time_t> date;  // the Date:, when it can be read
  // The first Reply-To: mailbox, empty without one.
  std::string reply_to_address;
  // What an answer threads with (ASCII, without angle brackets): the
  // Message-ID, empty without one, and the ids of the mails it answers,
  // oldest first: its References:, else the one id of its In-Reply-To:.
  std::string message_id;
  std::vector<std::string> answers;
  // The body as the board shows it, LF-ended lines (see mime_body.h).
  std::string body;
  std::size_t body_unread = 0;  // bytes of text the body had past what was read
  std::size_t attachments = 0;  // parts named in the body, not delivered
};

// GMime must have been started (g_mime_init(), in main) before either is
// called.
//
// The mail in `bytes`, or nothing when they hold no header field at all.
// A header section that is not ended by an empty line ends at its first
// line that is no header field, which begins the body; MIME fields count
// as header fields.
std::optional<Mail> read_mail(std::string_view bytes);

// The same for the mail in the file open as descriptor `fd`, which it
// takes over and closes.  The parts are read from the file as they are
// needed, so a mail of any size takes little memory.  Fails with the
// errno value of a read of the file that failed: a mail is only ever made
// of the whole file.
dos::Result<std::optional<Mail>> read_mail_from(int fd);

}  // namespace receive
