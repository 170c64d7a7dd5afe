// SPDX-License-Identifier: Apache-2.0
// What dos_stdin asks of the host: the terminal or console around the read
// of a line, and the reads.  Only platform/ includes this.
#pragma once

#include <cstddef>

#include "platform/status.h"

namespace dos::detail {

// Makes the terminal ready for one line typed at it; false when standard
// input is no terminal or it cannot be made ready (noted).
bool begin_terminal_read();

// Puts the terminal back after the line (a failure is noted).
void end_terminal_read();

// One read of standard input: how many bytes came, 0 at its end.
Result<std::size_t> stdin_read(unsigned char* into, std::size_t size);

// Keeps the first problem with standard input or the terminal for
// in_problem(): "what: reason".
void note_input_problem(const char* what, const Status& why);

}  // namespace dos::detail
