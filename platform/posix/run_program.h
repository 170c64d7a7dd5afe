// SPDX-License-Identifier: Apache-2.0
// Another program run to its end, with bytes on its standard input, and
// never through a shell (Linux only).
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

namespace dos {

struct ProgramEnd {
  int status = 0;          // its exit status, or 128 + the signal that ended it
  int signal = 0;          // the signal that ended it; 0 when it exited
  bool timed_out = false;  // it ran past its time limit, and it and its process group were killed
  std::string said;        // what it wrote on standard output and error, its first 4 KB
};

// Starts `argv[0]` (a path) with the arguments that follow it, its standard
// input a file in memory holding all of `input` (so that it reads the
// whole of it even when this program is killed meanwhile), its standard
// output and error read back, and waits for it to end.  It starts as a
// program started from a shell would: every signal at its default
// disposition (whatever this program ignores) and none blocked, in a
// process group of its own.  When it has not ended within `limit` (zero:
// no limit), its whole process group is killed (SIGKILL) and it is
// collected, timed_out set.  Fails when it cannot be started (no such
// program, one that may not be run) or its input or the pipe from it
// cannot be made.
Result<ProgramEnd> run_program(const std::vector<std::string>& argv, std::string_view input,
                               std::chrono::milliseconds limit = std::chrono::milliseconds(0));

}  // namespace dos
