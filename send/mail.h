// SPDX-License-Identifier: Apache-2.0
// An RFC 5322 mail in UTF-8, written by GMime: what the mail server is
// handed for one packet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace send {

struct Outgoing {
  std::string from_name;     // UTF-8; empty for none
  std::string from_address;  // also the envelope sender
  std::string to;            // one mailbox
  std::string subject;       // UTF-8
  std::time_t date = 0;
  int date_offset = 0;       // the writer's zone then, seconds east of UTC
  std::string message_id;    // without its angle brackets
  std::string references;    // "<id> ..." of the thread, the mail answered last; or empty
  std::string body;          // UTF-8 format=flowed lines, each ending in LF
};

// "<32 hex digits>.<node>@<domain>" without its angle brackets, made from
// the board's domain, its node, the gateway node, where the packet is in
// its file and the packet's bytes, so that the same packet always gets the
// same one, and two alike in one file (a mail sent twice) do not.
std::string message_id(std::string_view domain, std::uint16_t board_node, std::uint16_t gateway, std::size_t offset,
                       std::string_view packet);

// The mail's bytes, lines ending in LF as sendmail takes them: From:, To:,
// Subject: (RFC 2047 where it is not ASCII), Date: (in the writer's zone), Message-ID:,
// In-Reply-To: and References: when it answers one, MIME-Version: and
// Content-Type: text/plain; charset=utf-8; format=flowed, the body in
// quoted-printable where it is not plain ASCII of short lines.
std::string write_mail(const Outgoing& m);

}  // namespace send
