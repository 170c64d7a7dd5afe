// SPDX-License-Identifier: Apache-2.0
// The text console: cursor and screen operations go to the screen itself as
// ANSI/VT sequences, never into standard output, so a redirected log holds
// only the program's text.  With no terminal they do nothing.  Standard
// output is flushed before each operation that reaches a terminal when it
// may reach the screen too (a terminal, a pipe), so text and cursor moves
// arrive in order.  A cursor move or clear that would not change the
// screen (the cursor already in column 1, the row already blank, nothing
// written to the screen since) is not sent again.
// .. note:: On Linux the screen is the controlling terminal, /dev/tty.  On
//    Windows it is the console, CONOUT$: the sequences go to it as they are
//    where it takes them (Windows 10 on), and are carried out by the console
//    API elsewhere.
#pragma once

namespace dos {

namespace detail {
extern bool no_terminal;  // set once opening the terminal has failed
void column1_at_terminal();
void clreol_at_terminal();
}  // namespace detail

// Moves the cursor to column 1 of the row it is on.
inline void con_column1() {
  if (!detail::no_terminal) detail::column1_at_terminal();
}

// Clears from the cursor to the end of its row.
inline void con_clreol() {
  if (!detail::no_terminal) detail::clreol_at_terminal();
}

// Writes raw bytes to the terminal; false when there is none.
bool con_raw(const char* bytes);

}  // namespace dos
