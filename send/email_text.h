// SPDX-License-Identifier: Apache-2.0
// The text of a mail a board user wrote to an Internet address (a packet of
// main_type 7), in the board's character set, code page 437:
//
//   TO-ADDRESS NUL TITLE NUL SENDER-LINE CR LF DATE-LINE CR LF BODY
//
// and its body with the board's control codes: ^Z ends the text, LF is
// ignored, CR (or NUL) ends a line; a line that ends in ^A goes on in the
// next; ^B first centres a line; ^C and one character set a colour, as an
// ANSI sequence (ESC [ ... m) does; ^D and a digit mark an optional line,
// and a ^D0 line is never shown (the board keeps lines such as
// "^D0RReferences: <id>" there).  A reply's text opens (after those lines)
// with "RE: TITLE" and an empty line, which repeat its title.
#pragma once

#include <string>
#include <string_view>

namespace send {

struct EmailText {
  bool has_address = false;  // the text holds the NUL that ends the to-address
  std::string to_address;    // as typed, CP437
  std::string title;         // CP437, its control codes removed
  std::string sender_line;   // "Night Owl #12 @1", its control codes removed
  std::string date_line;     // the board's clock when it was written, as the board showed it
  std::string body;          // the lines after the date line as plain text (below)
  std::string last_line;     // the body's last line that is not empty, as plain text
  std::string references;    // the ids of a ^D0RReferences: line, when there is one
};

// The parts of `text`.  The body is LF-ended CP437 lines laid out for
// format=flowed: a line the board continued (^A) ends in a blank, every
// other line has none at its end ("-- " apart), a line that begins with a
// blank or "From " has one blank more in front; colour, centring and
// optional-line codes are gone, ^D0 lines left out, a reply's opening
// "RE:" line (and the empty line after it) too when it repeats the title,
// and every other control character but TAB removed.
EmailText read_email_text(std::string_view text);

// `text` without its control characters (every byte below 32 and 127, the
// character after a ^C colour code, and ANSI sequences).
std::string without_controls(std::string_view text);

}  // namespace send
