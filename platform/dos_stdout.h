// SPDX-License-Identifier: Apache-2.0
// Standard output as the board's programs write it: DOS text mode, so every
// LF goes out as CR LF.  Written at once when it is a terminal, held in a
// buffer otherwise; flushed before exit, and before any console operation
// when it may reach the screen (console.h).
#pragma once

#include <cstdarg>
#include <cstddef>

#include "platform/status.h"

namespace dos {

// Writes `size` bytes in DOS text mode.
void out_write(const char* data, std::size_t size);

namespace detail {
// Where the next byte of output goes and the end of the buffer (both null
// before the first output), and whether each piece of output needs more
// than its bytes added (written at once to a terminal, counted when it may
// reach a screen).
struct Held {
  char* at = nullptr;
  char* end = nullptr;
  bool each_piece = true;
};
extern Held held;
char* out_room_slow(std::size_t size);
void out_put_slow(std::size_t used);
}  // namespace detail

// Output put together in place, for lines written by the million: room for
// `size` bytes (at most 4 KB) at the end of what is held, for bytes already
// in DOS text mode (each LF written as CR LF); out_put() then takes the
// `used` bytes written there, as out_write() would.
inline char* out_room(std::size_t size) {
  detail::Held& h = detail::held;
  return static_cast<std::size_t>(h.end - h.at) >= size ? h.at : detail::out_room_slow(size);
}

inline void out_put(std::size_t used) {
  detail::Held& h = detail::held;
  if (h.each_piece) {
    detail::out_put_slow(used);
  } else {
    h.at += used;
  }
}

// printf into standard output, in DOS text mode.
void out_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void out_vprintf(const char* format, va_list ap) __attribute__((format(printf, 1, 0)));

// Writes out what is held.  Called by the console layer, and at exit
// once flush_at_exit() (process.h) has been called.
void out_flush();

// Whether standard output is a terminal.
bool out_is_terminal();

// Whether standard output is a terminal that shows the colour sequences of
// a VT terminal (ESC [ 3 1 m) written to it as colours.
// .. note:: On Windows a console shows them only where a program has
//    switched them on, which standard output's writes do not: never.
bool out_shows_colours();

// Whether standard output may reach a screen: a terminal, or a pipe or a
// socket, which may lead to one.  A file, or a device such as /dev/null,
// does not.
bool out_may_show();

// How many pieces of output have gone where they may reach a screen; the
// console uses it to know whether the screen may have changed.
unsigned long out_shown();

// Whether any write to standard output has failed so far.
bool out_failed();

}  // namespace dos
