// Standard output as the board's programs write it: DOS text mode, so every
// LF goes out as CR LF.  Written at once when it is a terminal, held in a
// buffer otherwise; flushed before exit and before any console operation.
#pragma once

#include <cstddef>

namespace dos {

// Writes `size` bytes in DOS text mode.
void out_write(const char* data, std::size_t size);

// printf into standard output, in DOS text mode.
void out_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes out what is held.  Called by the console layer and at exit.
void out_flush();

// Whether standard output is a terminal.
bool out_is_terminal();

// Whether any write to standard output has failed so far.
bool out_failed();

}  // namespace dos
