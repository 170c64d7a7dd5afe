// SPDX-License-Identifier: Apache-2.0
// Runs a program on a board as cron would, and measures it.
//
// The runs are started by a small launcher process forked before the
// benchmark makes its boards: a process forked from the benchmark itself
// would carry the benchmark's memory into the peak that the system reports
// for the program (the peak of a process survives its exec).
#pragma once

#include <string>
#include <vector>

namespace bench {

struct Timed {
  double seconds = 0;  // wall time from the start of the child to its end
  long peak_kb = 0;    // its peak resident memory (ru_maxrss)
  int status = -1;     // exit status, or 128 + signal
};

// Forks the launcher; call first, while the benchmark is still small.
void start_launcher();

// Runs `program` with `args` in `dir`: standard input from /dev/null,
// standard output to the file `out` (created afresh), standard error to
// `err`, in a session of its own (no controlling terminal).
Timed run_timed(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
                const std::string& out, const std::string& err);

// The median of the values (the mean of the two middle ones for an even count).
double median(std::vector<double> values);

}  // namespace bench
