// SPDX-License-Identifier: Apache-2.0
// The screen of the text console, as a DOS program drives it through the
// console library: clear it, place the cursor, set the colour and write text
// straight onto it.  Everything goes to the controlling terminal as ANSI/VT
// sequences (console.h), never into standard output, so a redirected log
// holds only the program's text; with no terminal these do nothing.
#pragma once

namespace dos {

// Fills the screen with blanks in the console colour and puts the cursor at
// column 1, row 1.
void clear_screen();

// Puts the cursor at `column` and `row`, both counted from 1.
void goto_xy(int column, int row);

// Sets the console colour the way a DOS text colour is set: the low four
// bits choose the foreground (0 black ... 7 light grey, 8 dark grey ... 15
// bright white), bit 7 turns blink on; the background is left as it is.
void text_colour(int colour);

// Direct console output: writes `text` onto the screen at the cursor in the
// console colour.  LF moves the cursor one row down in the same column
// (scrolling at the bottom row), CR moves it to column 1, BEL sounds the
// bell; other bytes are written as they are and wrap at the right edge.
void direct_write(const char* text);

}  // namespace dos
