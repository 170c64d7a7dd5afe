// SPDX-License-Identifier: Apache-2.0
#include "tests/ptkview/view_run.h"

#include "tests/test_programs.h"

namespace view_test {

// Runs ptkview through test::run_program with a test::Child filled in for a pipe or a terminal,
// and builds the fixed text around a listed message.
std::string shown_signature() { return "---Postwick mail tosser by the PTK developers\n"; }

std::string shown_head(const std::string& sender) {
  // The 78 dashes end without a newline, so an expected listing must supply what follows them.
  return "Your mail from " + sender + " has arrived via INTERNET.\n" + std::string(78, '-');
}

test::Outcome view(const std::string& cwd, const std::vector<std::string>& args,
                   const std::vector<std::string>& env, const std::string& stdin_path) {
  test::Child c{cwd, args, env};
  c.stdin_path = stdin_path;
  return test::run_program(test::kPtkview, c);
}

test::Outcome view_on_terminal(const std::string& cwd, const std::vector<std::string>& args,
                               const std::vector<std::string>& env) {
  test::Child c{cwd, args, {"TERM=xterm"}};
  // The caller's variables go in after TERM.
  c.env.insert(c.env.end(), env.begin(), env.end());
  c.on_terminal = true;
  return test::run_program(test::kPtkview, c);
}

}  // namespace view_test
