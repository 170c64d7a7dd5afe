// Standard output in DOS text mode, with the buffering the board's programs
// saw: none at the console, a block buffer when redirected.
#include "platform/dos_stdout.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace dos {
namespace {

constexpr std::size_t kHold = 1 << 16;

// Plain storage without a destructor, so that the flush at exit finds it
// whole whenever it runs.
struct Out {
  char held[kHold];
  std::size_t count = 0;
  bool terminal = false;
  bool failed = false;
};

Out& out() {
  static Out* const o = [] {
    Out* p = new Out;
    p->terminal = ::isatty(STDOUT_FILENO) == 1;
    std::atexit([] { out_flush(); });
    return p;
  }();
  return *o;
}

}  // namespace

void out_flush() {
  Out& o = out();
  const char* p = o.held;
  std::size_t left = o.count;
  while (left > 0 && !o.failed) {
    const ssize_t n = ::write(STDOUT_FILENO, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      o.failed = true;
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  o.count = 0;
}

void out_write(const char* data, std::size_t size) {
  Out& o = out();
  for (std::size_t i = 0; i < size; ++i) {
    if (o.count + 2 > kHold) out_flush();
    if (data[i] == '\n') o.held[o.count++] = '\r';
    o.held[o.count++] = data[i];
  }
  if (o.terminal) out_flush();
}

void out_printf(const char* format, ...) {
  char small[512];
  va_list ap;
  va_start(ap, format);
  va_list again;
  va_copy(again, ap);
  const int n = std::vsnprintf(small, sizeof small, format, ap);
  va_end(ap);
  if (n < 0) {
    va_end(again);
    return;
  }
  if (static_cast<std::size_t>(n) < sizeof small) {
    out_write(small, static_cast<std::size_t>(n));
  } else {
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, again);
    out_write(big.data(), static_cast<std::size_t>(n));
  }
  va_end(again);
}

bool out_is_terminal() { return out().terminal; }

bool out_failed() { return out().failed; }

}  // namespace dos
