// SPDX-License-Identifier: Apache-2.0
// Shared pieces of the tests: fresh temporary directories, files as bytes,
// and the one way the tests run a program as a child process, with a
// deadline.  Nothing here knows where the build put our programs: that is
// tests/test_programs.h, so that a test of the code in its own process
// builds none of them.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace test {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.  With Cwd::enter it is also the
// current directory until then (code run in the test's own process that
// keeps listings of "." must be told of the change: dos::forget_listings).
struct TempDir {
  enum class Cwd { stay, enter };

  std::string path;
  explicit TempDir(Cwd cwd = Cwd::stay);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string operator/(const std::string& name) const { return path + "/" + name; }

 private:
  std::string old_cwd_;  // where to go back to, when entered
};

std::string slurp(const std::string& path);
void spit(const std::string& path, const std::string& bytes);
bool exists(const std::string& path);
// The names in a directory, sorted, without "." and "..".
std::vector<std::string> names_in(const std::string& dir);

// Whether `actual` is `expected` byte for byte; if not, the sizes and the
// first byte where they differ, with the bytes around it shown.
::testing::AssertionResult same_bytes(const std::string& actual, const std::string& expected);

// What a child did.
struct Outcome {
  std::string out;  // standard output, byte for byte; on a terminal, all the terminal received
  std::string err;  // standard error (on a terminal, it went there)
  int status = -1;  // exit status, or 128 + signal
  int signal = 0;   // the signal that ended it; 0 when it exited
  bool timed_out = false;  // killed at its deadline, which has failed the test
  long peak_kb = 0;  // the child's peak resident memory
};

// How to run a child.  It always gets a session of its own, so it has no
// controlling terminal unless `on_terminal` gives it one.  Its environment
// is PATH=/usr/bin:/bin, the sanitizers' settings of the test run (so that
// they reach the programs under test), and `env`.
struct Child {
  std::string cwd = {};                // its current directory; empty: the test's own
  std::vector<std::string> args = {};  // after the program name
  std::vector<std::string> env = {};   // NAME=value, added, or in place of the same name
  long file_size_limit = -1;           // RLIMIT_FSIZE in bytes, or none; SIGXFSZ at its default
  bool as_nobody = false;              // when root, run as nobody so permissions count
  std::string stdin_path = {};         // standard input; /dev/null when empty
  int deadline_ms = 60000;             // killed, and the test failed, after this long
  // On a pseudo terminal of 80x25 in raw mode (so the bytes arrive as
  // written): its controlling terminal, standard output and standard error.
  bool on_terminal = false;
  std::string stdout_path = {};  // standard output to this file instead (created or emptied)
  bool ignore_sigxfsz = false;   // for a program that does not ignore it itself
};

// A child started and not yet finished.  One that is never finished is
// killed and collected when this goes.
class Running {
 public:
  Running(Running&& other) noexcept;
  Running& operator=(Running&&) = delete;
  ~Running();

  int pid() const { return pid_; }
  // Waits until it ends, or kills it at its deadline, and collects it all.
  Outcome finish();

 private:
  friend Running start_program(const std::string& program, const Child& c);
  Running() = default;

  std::string what_;  // the command line, for failure messages
  int pid_ = -1;
  int out_fd_ = -1, err_fd_ = -1;  // err_fd_ is -1 on a terminal
  int deadline_ms_ = 0;
  std::chrono::steady_clock::time_point deadline_;
};

// `program`, a path, or a name looked up on the child's PATH.
Running start_program(const std::string& program, const Child& c);
Outcome run_program(const std::string& program, const Child& c);

// The seed of a test that kills programs at random moments: PTK_KILL_SEED
// when it is set (to replay a failure the test printed), else a new one.
unsigned kill_seed();

// Kills `r` (SIGKILL) a random while from now, at most `longest`, drawn
// from `random`, and collects it: its outcome's signal is SIGKILL when the
// kill came before it ended on its own.
Outcome kill_at_random(Running& r, std::chrono::microseconds longest, std::mt19937& random);

// What to add to a child's environment so that its signal(2) and
// sigaction(2) fail with EINVAL for `sig`, through `library` (the
// fail_signal library, preloaded), and a start-up call that sets that
// signal fails for real.
std::vector<std::string> refusing_signal(const std::string& library, int sig);

// Runs `program` with the arguments and environment of `c` under `strace`,
// which makes the calls each of `inject` names fail ("pread64:error=EIO")
// on the files of `paths` (as strace -P takes them: as the program names
// them, or whole).  LeakSanitizer, which cannot work under a tracer, is
// off; strace's own notes on the paths it was given are left out of
// standard error.
Outcome run_failing_calls(const std::string& strace, const std::string& program, Child c,
                          const std::vector<std::string>& paths, const std::vector<std::string>& inject);

// Where `name` is found on PATH=/usr/bin:/bin; empty when it is not.
std::string find_program(const std::string& name);
// The same on another search path, such as "/usr/sbin:/usr/bin:/sbin:/bin".
std::string find_program(const std::string& name, const std::string& path_list);

// A loopback port nobody listens on just now: the kernel's pick for port 0
// (0 when there is none).  Another program may take it before the server
// binds it, so a server that fails to start is best tried again on another.
int free_port();

// Opens a board tree to everyone (directories 0777, files 0666), so that a
// child run as nobody can use it; tests then take away what they test.
void open_to_all(const std::string& dir);

// Whether permission tests can work here: as a plain user, or as root able
// to become nobody.
bool permissions_count();

// A byte string from hexadecimal text such as "0D 0A 0D".
std::string hex(const std::string& text);
// A readable rendering of bytes for failure messages.
std::string show(const std::string& bytes);

}  // namespace test
