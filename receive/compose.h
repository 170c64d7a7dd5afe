// SPDX-License-Identifier: Apache-2.0
// The netmail message a mail becomes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "receive/mail_reader.h"
#include "receive/netmail_message.h"

namespace receive {

// Who a message is from, in the 35 bytes the header has: the From:
// address when it fits, else its display name, else the address cut; for
// a mail without From:, the envelope sender (MAILER-DAEMON for the empty
// one of a bounce).
std::string sender_field(const Mail& mail, const std::optional<std::string>& envelope_sender);

// The message for user `unum`: the header from `mail`, dated by its Date:
// or `now`; the text the kludge line, a line end of its own (so that the
// board shows the first line below the record's separator), the lines
// From:, Reply-To: (when the mail has one), To:, Date: (when it has one)
// and Subject:, an empty line and the body, each line wrapped to 79
// columns, the whole at most `max_text` bytes.
Netmail compose(const Mail& mail, std::int16_t unum, const std::string& recipient,
                const std::optional<std::string>& envelope_sender, std::size_t max_text, std::time_t now);

}  // namespace receive
