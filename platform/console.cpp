// Console operations on the controlling terminal.
#include "platform/console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dos_stdout.h"

namespace dos {
namespace {

int tty() {
  static const int fd = [] {
    int f;
    do f = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    while (f < 0 && errno == EINTR);
    return f;
  }();
  return fd;
}

}  // namespace

bool con_present() { return tty() >= 0; }

bool con_raw(const char* bytes) {
  const int fd = tty();
  if (fd < 0) return false;
  out_flush();
  std::size_t left = std::strlen(bytes);
  while (left > 0) {
    const ssize_t n = ::write(fd, bytes, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

void con_column1() { con_raw("\x1b[1G"); }

void con_clreol() { con_raw("\x1b[K"); }

}  // namespace dos
