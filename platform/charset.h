// SPDX-License-Identifier: Apache-2.0
// Text in another character set, put into the board's own, code page 437.
#pragma once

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

// The other way, for mail the board sends and for ptkview's listing: `text`
// in code page 437 as UTF-8, every byte one character, the bytes below 32
// the control characters they are.  Fails only when the host cannot convert
// from CP437 at all.
Result<std::string> cp437_to_utf8(std::string_view text);

}  // namespace dos
