// SPDX-License-Identifier: Apache-2.0
// Programs run by the Windows tests as child processes (CreateProcess),
// with their standard output caught byte for byte.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace wintest {

struct Run {
  std::string cwd = {};                // empty: the test's own
  std::vector<std::string> args = {};  // after the program's name
  std::vector<std::string> env = {};   // NAME=value, added, or in place of the same name
  std::string input = {};              // standard input, whole
};

struct Ran {
  std::string out;           // standard output, byte for byte
  unsigned long status = 0;  // exit code
};

// Runs `exe` to its end (failing the test after 60 s).
Ran run(const std::string& exe, const Run& r);

// Under wine, the Linux name of Windows path `path`; empty on Windows itself.
std::string unix_path_of(const std::string& path);

// Under wine, runs the Linux program `argv[0]` (a path such as /bin/ln)
// with `argv`, and waits until `done` says its work is seen (wine starts it
// as it is, and does not follow it to its end); false, with the failure
// added to the test, when it cannot be started or nothing is seen in 10 s.
bool run_linux(const std::vector<std::string>& argv, bool (*done)(const std::string&), const std::string& about);

// holder.exe, started with `args` and waited for until it says it holds
// what it was told to (a file open for writing, a run lock, the turn at a
// file); it lets go when this goes, or at let_go().
class Holder {
 public:
  explicit Holder(const std::vector<std::string>& args);
  ~Holder();
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  bool holding() const { return holding_; }
  void let_go();

 private:
  PROCESS_INFORMATION pi_ = {};
  HANDLE to_child_ = nullptr, from_child_ = nullptr;
  bool holding_ = false;
};

}  // namespace wintest
