// SPDX-License-Identifier: Apache-2.0
// Runs the real ptkview program for the tests: with its output in a pipe,
// or on a pseudo terminal as a sysop would see it.
#pragma once

#include <string>
#include <vector>

#include "tests/test_support.h"

namespace view_test {

// ptkview with `args` in `cwd`; its standard output and error are pipes.
test::Outcome view(const std::string& cwd, const std::vector<std::string>& args,
                   const std::vector<std::string>& env = {}, const std::string& stdin_path = {});

// The same with its standard output on a pseudo terminal in raw mode (so
// that the bytes arrive as written); returns what the terminal received.
test::Outcome view_on_terminal(const std::string& cwd, const std::vector<std::string>& args,
                               const std::vector<std::string>& env = {});

// How the listing shows the notice and the separator of a delivery record,
// up to where the text begins, and the signature after the text.
// (Functions, not constants: test tables built before main() use them.)
std::string shown_head(const std::string& sender);
std::string shown_signature();

}  // namespace view_test
