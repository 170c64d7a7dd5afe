// SPDX-License-Identifier: Apache-2.0
// The body of a MIME mail as text for the board.
#pragma once

#include <gmime/gmime.h>

#include <string>

namespace receive {

// Parts are nested at most this deep; a part deeper down is named, not read.
constexpr int kMostDepth = 32;

// The text of `body` (a message's top part) in CP437, LF-ended lines, as a
// mail reader shows it: text parts decoded from quoted-printable or
// base64, converted from their charset and joined where format=flowed;
// HTML as the text it shows, text/enriched without its tags, any other
// text/* as plain text, and a part whose Content-Type cannot be read as
// text/plain (RFC 2045 5.2); of a multipart/alternative the plain text,
// else the HTML; a mail forwarded inline (message/rfc822) as its From:,
// Date: and Subject: and its own text; of a report (a bounce) its
// human-readable first part.  Every attachment (a part with an attachment
// disposition, of a type that is not text, or the machine-readable parts
// of a report) is one line "[attachment: NAME, TYPE, SIZE, not delivered]".
// Of a text part the first 4 MB are read, far more than a board's text
// holds.
struct Body {
  std::string text;
  std::size_t unread = 0;  // bytes of text parts past the most that is read of each
  std::size_t attachments = 0;  // the parts named, each on its line, and not delivered
};
Body body_text(GMimeObject* body);

}  // namespace receive
