// SPDX-License-Identifier: Apache-2.0
// What a run of ptk-receive or ptk-send found to tell, and so its exit
// status: lines for standard output, the problems for standard error, and
// the gravest status any of them called for.  The run gathers them, and its
// main tells them once at the end: the lines, written out, then each
// problem as "NAME: problem".  (PTK tells each line as it comes, since a
// run's dots and deliveries must show while it goes: ptk/report.h; the
// status of its end follows the same rule, anything reported is 1.)
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace outcome {

struct Report {
  int status = 0;                     // the exit status: 0, or sysexits' value for the gravest problem
  std::vector<std::string> lines;     // for standard output
  std::vector<std::string> problems;  // for standard error, each without "NAME: "

  // A problem, and the status it calls for where that is graver than the
  // one so far: a wrong command line or configuration, then an I/O error,
  // then try again later, then the rest.
  void problem(int why, std::string line);

  // The status `why` calls for, where graver, with no line (ptk-send's
  // --check "would not send", already on standard output).
  void raise(int why);

  // A line for standard error that changes no status (a warning about mail
  // that was delivered all the same).
  void note(std::string line);
};

// The graver of two exit statuses, by the order above.
int graver(int a, int b);

// Tells `r` for the program `name` as above, standard output flushed
// before the problems follow; its status.  Where the lines could not all be
// written (a full log), what the run did is not all told, and the status is
// raised to `unwritten` when that is given.  ptk-receive gives none: the
// mail server reads its status, a mail delivered is delivered, and a
// status of 74 would bounce it.
int tell(std::string_view name, const Report& r, std::optional<int> unwritten = std::nullopt);

}  // namespace outcome
