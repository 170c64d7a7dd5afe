// SPDX-License-Identifier: Apache-2.0
// Standard input kept whole, as bytes, in a file that can be read again at
// any offset: the mail a mail server hands a delivery program, however
// large, without holding it in memory.
#pragma once

#include <string>

#include "platform/status.h"

namespace dos {

// A descriptor, open for reading at offset 0, of all of standard input:
// standard input itself when it is a regular file, else an unnamed
// temporary file in $TMPDIR (or /tmp) it has been copied into, which goes
// when the descriptor is closed.  The caller owns the descriptor.  A
// temporary directory without room fails with ENOSPC or EDQUOT.
Result<int> spool_standard_input();

// The directory spool_standard_input() keeps standard input in: $TMPDIR
// when it is a whole path, else /tmp.
std::string temporary_directory();

}  // namespace dos
