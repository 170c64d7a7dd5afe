// SPDX-License-Identifier: Apache-2.0
// What a program sets up for its whole process at its start.
#pragma once

#include "platform/status.h"

namespace dos {

// Makes a write that cannot be made fail as a write, to be reported and
// undone, instead of ending the program: on Linux a file-size limit
// (SIGXFSZ) and a reader that has gone away (SIGPIPE) are ignored; on
// Windows such a write fails already.  The Status names the signal that
// could not be set.
Status survive_failed_writes();

}  // namespace dos
