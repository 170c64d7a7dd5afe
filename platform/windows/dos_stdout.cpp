// SPDX-License-Identifier: Apache-2.0
// Standard output on Windows: what it leads to, and the writes.  The bytes
// go out as they are: the DOS text mode is our own (dos_stdout.cpp), never
// the C runtime's.
#include "platform/stdout_host.h"
#include "platform/windows/io.h"

namespace dos::detail {

StdoutKind stdout_kind() {
  StdoutKind k;
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return k;
  DWORD mode;
  switch (::GetFileType(out)) {
    case FILE_TYPE_CHAR:
      // The console; another character device (NUL) shows nothing.  It
      // shows colour sequences only once a program has switched them on,
      // which writes to standard output do not.
      k.terminal = ::GetConsoleMode(out, &mode) != 0;
      k.may_show = k.terminal;
      break;
    case FILE_TYPE_PIPE:
      k.may_show = true;
      break;
    case FILE_TYPE_DISK:
      break;
    default:
      k.may_show = true;  // unknown: keep the order
      break;
  }
  return k;
}

Status stdout_write(const char* p, std::size_t size) {
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return Status(EBADF);
  return win::write_whole(out, p, size, false);
}

}  // namespace dos::detail
