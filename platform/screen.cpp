// SPDX-License-Identifier: Apache-2.0
// Screen operations as VT sequences on the controlling terminal.
#include "platform/screen.h"

#include <cstdio>
#include <string>

#include "platform/console.h"

namespace dos {

void clear_screen() {
  // Erasing takes the current background, which is the console colour's.
  con_raw("\x1b[2J\x1b[H");
}

void goto_xy(int column, int row) {
  char seq[32];
  std::snprintf(seq, sizeof seq, "\x1b[%d;%dH", row, column);
  con_raw(seq);
}

void text_colour(int colour) {
  // DOS numbers its colours blue-green-red, VT red-green-blue.
  static const int vt_of_dos[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  const int fg = colour & 0x0F;
  const int base = fg < 8 ? 30 : 90;
  char seq[32];
  std::snprintf(seq, sizeof seq, "\x1b[%d;%dm", base + vt_of_dos[fg & 7], (colour & 0x80) ? 5 : 25);
  con_raw(seq);
}

void direct_write(const char* text) {
  // The terminal driver would turn a bare LF into CR LF; IND (ESC D) is the
  // plain line feed of the console: one row down, same column, scrolling at
  // the bottom.
  std::string seq;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '\n')
      seq += "\x1b" "D";
    else
      seq += *p;
  }
  con_raw(seq.c_str());
}

}  // namespace dos
