// SPDX-License-Identifier: Apache-2.0
// The body of a MIME mail as text for the board.
#pragma once

#include <gmime/gmime.h>

#include <string>

namespace receive {

// A text GMime gives, or the empty one for its null.
inline std::string text_or_empty(const char* s) { return s != nullptr ? s : ""; }

// Parts are nested at most this deep; a part deeper down is named, not read.
constexpr int kMostDepth = 32;

// The text of `body` (a message's top part) in CP437, LF-ended lines:
// text/plain parts decoded from quoted-printable or base64, converted from
// their charset and joined where format=flowed; of a multipart/alternative
// the plain text, else the HTML as text; every attachment (a part with an
// attachment disposition or of a type that is not text) as one line
// "[attachment: NAME, TYPE, SIZE, not delivered]".  Of a text part the
// first 4 MB are read, far more than a board's text holds.
struct Body {
  std::string text;
  std::size_t unread = 0;  // bytes of text parts past the most that is read of each
};
Body body_text(GMimeObject* body);

}  // namespace receive
