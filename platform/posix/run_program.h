// SPDX-License-Identifier: Apache-2.0
// Another program run to its end, with bytes on its standard input, and
// never through a shell (Linux only).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

namespace dos {

struct ProgramEnd {
  int status = 0;     // its exit status, or 128 + the signal that ended it
  std::string said;   // what it wrote on standard output and error, its first 4 KB
};

// Starts `argv[0]` (a path) with the arguments that follow it, its standard
// input a file in memory holding all of `input` (so that it reads the
// whole of it even when this program is killed meanwhile), its standard
// output and error read back, and waits for it to end.  Fails when it
// cannot be started (no such program, one that may not be run) or its
// input or the pipe from it cannot be made.
Result<ProgramEnd> run_program(const std::vector<std::string>& argv, std::string_view input);

}  // namespace dos
