// SPDX-License-Identifier: Apache-2.0
// The board's character set, code page 437, and the others: text in another
// character set put into CP437, and CP437 text as UTF-8.  The one place
// either conversion is made, for every program.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/status.h"

namespace dos {

// `text` in the character set the host names `charset` (an iconv name:
// "ISO-8859-1", "CP850", "UTF-8" ...), converted to code page 437.  A
// character CP437 lacks becomes its nearest ASCII form where there is one
// ("EUR" for the euro sign), else '?'; each byte that is not valid input
// becomes '?'.  Fails when the host cannot convert from `charset` at all.
Result<std::string> to_cp437(std::string_view text, const char* charset);

// Code page 437 as UTF-8: every byte one character, those below 0x80 the
// ASCII they are (control characters included), the others the accented
// letters, box drawing, Greek and mathematical signs the host's own table
// gives them.
// .. note:: On Linux the table is iconv's ("CP437" to "UTF-8"); on Windows
//    the system's code page 437 (MultiByteToWideChar), put into UTF-8.
class Cp437Utf8 {
 public:
  // Appends the UTF-8 form of the CP437 character `byte`.
  void append(std::string& out, unsigned char byte) const {
    if (byte < 0x80)
      out += static_cast<char>(byte);
    else
      out += high_[byte - 0x80];
  }

  // All of `text`, a character at a time.
  std::string text(std::string_view cp437) const;

  // Success, or why the host could not give its table: each byte from 0x80
  // is then '?', and the ASCII stays.
  const Status& status() const { return status_; }

 private:
  friend const Cp437Utf8& cp437_utf8();
  std::array<std::string, 128> high_;  // the UTF-8 forms of 0x80 to 0xFF
  Status status_;
};

// The table, made from the host's at the first call and kept for the run.
const Cp437Utf8& cp437_utf8();

// `text` in code page 437 as UTF-8 by that table, for mail the board sends
// and for ptkview's listing; fails, with the reason the table gives, when the
// host could not give it.
Result<std::string> cp437_to_utf8(std::string_view text);

}  // namespace dos
