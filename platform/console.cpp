// SPDX-License-Identifier: Apache-2.0
// Console operations as VT sequences, the same on every host; the host
// gives the terminal they go to (console_host.h).
#include "platform/console.h"

#include <cstring>

#include "platform/console_host.h"
#include "platform/dos_stdout.h"

namespace dos {

namespace detail {
bool no_terminal = false;
}  // namespace detail

namespace {

// Whether there is a terminal, asked at the first use.
int tty_state = -2;  // -2 not asked yet, -1 none, 0 there

int tty() {
  if (tty_state == -2) {
    tty_state = detail::console_open() ? 0 : -1;
    if (tty_state < 0) detail::no_terminal = true;
  }
  return tty_state;
}

// What the last cursor operations left on the screen, as long as nothing
// has been written to it since: a run at debug level 2 with its output in a
// file moves to column 1 and clears the row for every user record, and
// only the first such pair changes the screen.
struct Screen {
  unsigned long shown = 0;  // out_shown() after the last operation
  bool known = false;       // the flags below hold
  bool at_column1 = false;  // the cursor is in column 1
  bool row_clear = false;   // the row is blank from the cursor on
};
Screen screen;

bool unchanged() { return screen.known && screen.shown == out_shown(); }

bool send(const char* bytes) {
  if (tty() < 0) return false;
  if (out_may_show()) out_flush();  // text before the cursor moves, in order
  return detail::console_write(bytes, std::strlen(bytes)).ok();
}

void note(bool at_column1, bool row_clear) {
  screen = {out_shown(), true, at_column1, row_clear};
}

}  // namespace

bool con_raw(const char* bytes) {
  screen.known = false;
  return send(bytes);
}

namespace detail {

void column1_at_terminal() {
  if (tty() < 0) return;
  if (unchanged() && screen.at_column1) return;
  if (send("\x1b[1G")) note(true, false);
  else screen.known = false;
}

void clreol_at_terminal() {
  if (tty() < 0) return;
  if (unchanged() && screen.row_clear) return;
  const bool at_column1 = unchanged() && screen.at_column1;
  if (send("\x1b[K")) note(at_column1, true);
  else screen.known = false;
}

}  // namespace detail

}  // namespace dos
