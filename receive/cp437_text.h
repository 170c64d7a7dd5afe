// SPDX-License-Identifier: Apache-2.0
// Text of a mail put into the board's character set.
#pragma once

#include <string>
#include <string_view>

namespace receive {

// `text` in `charset` (UTF-8 when empty or not one the host knows), in code
// page 437: a character CP437 lacks becomes its nearest ASCII form or '?',
// and every control character but TAB becomes '?', so that nothing of a
// mail can act on the board's terminal or end its text early.  Line ends
// (LF, CR LF, a CR alone) become LF.
std::string cp437(std::string_view text, std::string_view charset = {});

// Whether `charset` is a name a charset may have (letters, digits and
// "-_.:()", at most 40 of them): any other name is not handed to the host.
bool plausible_charset(std::string_view charset);

}  // namespace receive
