// SPDX-License-Identifier: Apache-2.0
// The console on Linux: the controlling terminal, /dev/tty.
#include <fcntl.h>

#include "platform/console_host.h"
#include "platform/posix/io.h"

namespace dos::detail {
namespace {
int tty_fd = -1;
}  // namespace

bool console_open() {
  Result<posix::Descriptor> fd = posix::open_file("/dev/tty", O_WRONLY | O_NOCTTY);
  if (!fd) return false;
  tty_fd = fd->release();  // the terminal's, for the whole run
  return true;
}

Status console_write(const char* bytes, std::size_t size) { return posix::write_whole(tty_fd, bytes, size); }

}  // namespace dos::detail
