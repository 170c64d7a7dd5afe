// SPDX-License-Identifier: Apache-2.0
// The text of netmail that a FidoNet tosser wrote (--text=fido).
//
// Such a message's text starts right after the header, at byte 190, with
// kludge lines of any length (^AINTL, ^AMSGID, ^ACHRS ...).  A line ends at
// CR, LF or CR LF; the text ends at its first NUL.  Lines that begin with
// 0x01 and lines that begin with "SEEN-BY:" are dropped, and so are the
// empty lines at the end; each line kept lands in the record as a line
// ending in CR does in the gateway's text: its bytes, then CR CR LF.  A
// ^ACHRS kludge names the character set of the text and the sender, which
// are then put into CP437.
#pragma once

#include <string>
#include <string_view>

namespace ptk {

// Where a message's text starts and how it is carried: the gateway's way
// (from byte 218, every byte converted) or a FidoNet tosser's.
enum class TextMode { gateway, fido };

struct FidoText {
  std::string text;     // the record's text bytes
  std::string charset;  // the host's name of the text's character set, or
                        // empty when its bytes stand as they are
};

// The record text of a message whose bytes from offset 190 on are `message`.
FidoText fido_text(std::string_view message);

// Whether the gateway's way of carrying the text of `message` (its bytes
// from offset 190 on), which skips 28 bytes, would show a reader what is
// not for him: a line after the skip that is a kludge (0x01 first), a
// SEEN-BY: or a PATH: line, or the rest of a kludge line that the skip
// cuts in the middle of a word.  A gateway's opening of 28 bytes (a PID
// line, say, or kludges padded with blanks) shows nothing.
bool gateway_shows_kludges(std::string_view message);

// The host's name of the character set that a ^ACHRS kludge names
// ("LATIN-1" is "ISO-8859-1"), or empty when its bytes are CP437 already
// or the name is not one we know.
std::string charset_of(std::string_view chrs_name);

// `text` in the character set `charset` (as FidoText has it) put into
// CP437; unchanged when `charset` is empty or the host cannot convert it.
std::string in_cp437(std::string_view text, const std::string& charset);

}  // namespace ptk
