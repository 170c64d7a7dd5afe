// SPDX-License-Identifier: Apache-2.0
// What every test that runs a server of its own needs: the server's
// programs (often in sbin, which the tests' PATH leaves out), a loopback
// port nobody uses, and a way to see that the server has really ended.
#pragma once

#include <string>
#include <vector>

#include "tests/test_support.h"

namespace test {

// The search path of servers' programs.
extern const char* const kServerPath;

// Where `name` is on kServerPath; empty when it is not there.
std::string server_program(const std::string& name);

// Runs `name` from kServerPath with kServerPath as its PATH.
Outcome run_server_program(const std::string& name, std::vector<std::string> args, int deadline_ms = 30000);

// A loopback port nobody uses: test::free_port() of test_support.h.

// Whether a process still runs: one that has ended but that nobody has
// collected yet is a zombie, and counts as ended.
bool process_running(int pid);

// Waits until the process has ended; kills it, its group too, when it still
// runs after `deadline_ms`, and says so.  Whether it ended by itself.
bool wait_until_ended(int pid, int deadline_ms);

}  // namespace test
