// SPDX-License-Identifier: Apache-2.0
// What a run tells: lines on standard output, one line on standard error
// for each thing that needs a look, and the exit status.
#pragma once

#include <string>
#include <vector>

#include "send/exit_status.h"

namespace send {

struct Report {
  int status = kDone;
  std::vector<std::string> lines;     // for standard output
  std::vector<std::string> problems;  // for standard error, each without "ptk-send: "

  // A problem, and the status it calls for where that is graver than the
  // one so far (configuration, then I/O, then try later, then data).
  void problem(int why, std::string line);
  // The status `why` calls for, where graver, with no line (--check's
  // "would not send", already on standard output).
  void raise(int why);
};

// The graver of two exit statuses.
int graver(int a, int b);

}  // namespace send
