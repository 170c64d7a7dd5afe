// SPDX-License-Identifier: Apache-2.0
// Standard output in DOS text mode, with the buffering the board's programs
// saw: none at the console, a block buffer when redirected.
#include "platform/dos_stdout.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/stdout_host.h"
#include "platform/text_mode.h"
#include "platform/process.h"

namespace dos {

namespace detail {
Held held;
}  // namespace detail

namespace {

// Output to a file goes in whole blocks of 64 KB, so that every write but
// the last begins and ends on a block boundary of the file, which the
// system takes fastest.  The buffer holds a block and a little more: a
// piece of output put together in place never has to be split.
constexpr std::size_t kBlock = 1 << 16;
constexpr std::size_t kSlack = 4096;
constexpr std::size_t kHold = kBlock + kSlack;

// Plain storage without a destructor, so that the flush at exit finds it
// whole whenever it runs.  What it holds runs from `held` to detail::held.at.
struct Out {
  char held[kHold];
  bool terminal = false;
  bool colours = false;      // a terminal that shows colour sequences
  bool may_show = false;     // a terminal, or a pipe or socket that may lead to one
  unsigned long shown = 0;   // writes that may have reached a screen
  bool failed = false;
};

Out& out() {
  static Out* const o = [] {
    Out* p = new Out;
    const detail::StdoutKind kind = detail::stdout_kind();
    p->terminal = kind.terminal;
    p->colours = kind.colours;
    p->may_show = kind.may_show;
    detail::held = {p->held, p->held + kHold, p->terminal || p->may_show};
    return p;
  }();
  return *o;
}

std::size_t count(const Out& o) { return static_cast<std::size_t>(detail::held.at - o.held); }

// After each piece of output.
void written(Out& o) {
  if (o.terminal) out_flush();
  if (o.may_show) ++o.shown;
}

}  // namespace

namespace {

// Writes `size` bytes of what is held; false, and `failed` for good, when
// standard output refuses them.
bool write_out(Out& o, const char* p, std::size_t size) {
  if (!o.failed && !detail::stdout_write(p, size)) o.failed = true;
  return !o.failed;
}

// Writes the whole blocks held and keeps the rest (less than a block).
void flush_blocks(Out& o) {
  const std::size_t held = count(o);
  const std::size_t whole = held / kBlock * kBlock;
  if (!write_out(o, o.held, whole)) {
    detail::held.at = o.held;
    return;
  }
  std::memmove(o.held, o.held + whole, held - whole);
  detail::held.at = o.held + (held - whole);
}

}  // namespace

void out_flush() {
  Out& o = out();
  write_out(o, o.held, count(o));
  detail::held.at = o.held;
}

void out_write(const char* data, std::size_t size) {
  Out& o = out();
  // A piece at a time, each of which fits the room past a block.
  while (size > 0) {
    const std::size_t n = size < kSlack / 2 ? size : kSlack / 2;
    if (count(o) + 2 * n > kHold) flush_blocks(o);
    detail::held.at = put_text_mode(detail::held.at, std::string_view(data, n));
    data += n;
    size -= n;
  }
  written(o);
}

namespace detail {

char* out_room_slow(std::size_t size) {
  Out& o = out();
  if (count(o) + size > kHold) flush_blocks(o);
  return held.at;
}

void out_put_slow(std::size_t used) {
  Out& o = out();
  held.at += used;
  written(o);
}

}  // namespace detail

void out_vprintf(const char* format, va_list ap) {
  char small[512];
  va_list again;
  va_copy(again, ap);
  const int n = std::vsnprintf(small, sizeof small, format, ap);
  if (n >= 0 && static_cast<std::size_t>(n) < sizeof small) {
    out_write(small, static_cast<std::size_t>(n));
  } else if (n >= 0) {
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, again);
    out_write(big.data(), static_cast<std::size_t>(n));
  }
  va_end(again);
}

void out_printf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  out_vprintf(format, ap);
  va_end(ap);
}

Status flush_at_exit() {
  out();
  return std::atexit([] { out_flush(); }) == 0 ? Status() : Status(ENOMEM);
}

bool out_is_terminal() { return out().terminal; }

bool out_shows_colours() { return out().colours; }

bool out_may_show() { return out().may_show; }

unsigned long out_shown() { return out().shown; }

bool out_failed() { return out().failed; }

}  // namespace dos
