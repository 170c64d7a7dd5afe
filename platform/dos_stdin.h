// SPDX-License-Identifier: Apache-2.0
// Standard input as the board's programs read it: DOS text mode, one line at
// a time.
//
// Every CR is dropped.  A Ctrl-Z byte (0x1A) ends the input for good; what
// was typed before it on its line is still that line.  The end of a
// redirected input, or Ctrl-D at the terminal, ends it the same way.  Once
// the input has ended, every later read returns at once with nothing.
//
// At a terminal the line is typed with the terminal's own echo and line
// editing.  While a line is read the suspend character is switched off, so
// the Ctrl-Z key arrives as the byte 0x1A instead of stopping the program;
// the terminal's settings are put back after the read, and also when the
// program is ended by a signal in the middle of one (Ctrl-C, SIGTERM,
// SIGHUP, SIGQUIT).
#pragma once

#include <cstddef>
#include <string>

#include "platform/status.h"

namespace dos {

// Reads one line into `line` (`size` bytes, at least 1): the bytes before the
// line's LF, never more than size - 1 of them, then a NUL.  The rest of a
// longer line is read and dropped.  The LF is not stored.
void in_line(char* line, std::size_t size);

// What went wrong with standard input or the terminal, if anything did
// (empty when nothing did).  A failed read also ends the input.
const std::string& in_problem();

}  // namespace dos
