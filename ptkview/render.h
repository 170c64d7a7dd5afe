// SPDX-License-Identifier: Apache-2.0
// A delivery record's text as the board would show it, for a Linux terminal
// or a plain file.
#pragma once

#include <string>

namespace view {

// Appends `text` (the bytes between the user byte and the NUL) to `out`:
// - a WWIV colour code (0x03 and a digit) becomes the terminal colour of a
//   stock board when `colour` is set, and is left out otherwise;
// - CR LF, and a lone LF, end a line; any other CR is dropped;
// - a tab stays; any other control byte (an 0x03 without a digit, ESC, BEL
//   ...) is shown in caret notation (^C, ^[, ^G), so that nothing in a
//   record can steer the terminal;
// - bytes from 0x80 up are code page 437, written as UTF-8 by the
//   platform's table (dos::cp437_utf8()).
// With `colour`, the text ends in the terminal's normal colour.  The result
// ends with a line break whenever it holds any text.
void render_text(std::string& out, const std::string& text, bool colour);

// The terminal's normal colour, and the colour of the word DAMAGED.
inline constexpr char kNormal[] = "\x1b[0m";
inline constexpr char kAlarm[] = "\x1b[1;91m";

}  // namespace view
