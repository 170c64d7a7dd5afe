// SPDX-License-Identifier: Apache-2.0
// What dos_stdout asks of the host: where standard output leads, and the
// writes to it.  Only platform/ includes this.
#pragma once

#include <cstddef>

#include "platform/status.h"

namespace dos::detail {

struct StdoutKind {
  bool terminal = false;  // a terminal, or on Windows a console
  bool may_show = false;  // that, or a pipe or socket that may lead to a screen
  bool colours = false;   // a terminal that shows a VT terminal's colour sequences written to it
};

// Asked once, at the first output.
StdoutKind stdout_kind();

// Writes all `size` bytes to standard output as they are.
Status stdout_write(const char* p, std::size_t size);

}  // namespace dos::detail
