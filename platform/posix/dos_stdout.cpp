// SPDX-License-Identifier: Apache-2.0
// Standard output on Linux: what it leads to, and the writes.
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/io.h"
#include "platform/stdout_host.h"

namespace dos::detail {

StdoutKind stdout_kind() {
  StdoutKind k;
  k.terminal = ::isatty(STDOUT_FILENO) == 1;
  k.may_show = k.terminal;
  k.colours = k.terminal;
  if (!k.terminal) {
    struct stat st;
    if (::fstat(STDOUT_FILENO, &st) != 0) k.may_show = true;  // unknown: keep the order
    else k.may_show = S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
  }
  return k;
}

Status stdout_write(const char* p, std::size_t size) { return posix::write_whole(STDOUT_FILENO, p, size); }

}  // namespace dos::detail
