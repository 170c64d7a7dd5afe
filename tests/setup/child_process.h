// Running a program as a child for a test and collecting what it did.
#pragma once

#include <string>
#include <vector>

namespace setup_test {

struct ChildSetup {
  std::string cwd;          // empty: the test's own
  std::string stdin_path;   // empty: /dev/null
  bool own_session = true;  // no controlling terminal, so nothing reaches ours
  long file_size_limit = -1;  // RLIMIT_FSIZE in bytes, -1 for none
  int timeout_ms = 20000;     // killed after this long
};

struct Outcome {
  bool started = false;  // exec succeeded
  bool timed_out = false;
  int exit_status = -1;  // -1 when it did not exit normally
  int signal = 0;        // the signal that ended it, if one did
  std::string out, err;  // its standard output and error output, byte for byte
};

// Runs argv (argv[0] looked up on PATH) and waits for it to end.
Outcome run_child(const std::vector<std::string>& argv, const ChildSetup& how);

}  // namespace setup_test
