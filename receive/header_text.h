// SPDX-License-Identifier: Apache-2.0
// The header fields of a mail as the board shows them: decoded from
// RFC 2047, unfolded, and in code page 437.
#pragma once

#include <gmime/gmime.h>

#include <optional>
#include <string>

namespace receive {

// A text GMime gives, or the empty one for its null.
inline std::string text_or_empty(const char* s) { return s != nullptr ? s : ""; }

// A decoded header value (UTF-8) on one line in CP437: folding, stray line
// ends and TABs become blanks, and the blanks around it go.
std::string one_line(const std::string& utf8);

// An address list as people write it, "Name <addr>, ...", on one line.
std::string list_text(InternetAddressList* list);

// The first mailbox of a list, looking into groups; null when it has none.
InternetAddressMailbox* first_mailbox(InternetAddressList* list);

// What a reader sees of a message's own fields.
struct Heading {
  std::string from_line, date_line, subject;
};
Heading heading(GMimeMessage* message);

}  // namespace receive
