// SPDX-License-Identifier: Apache-2.0
// setup's tests run in a fresh temporary directory made the current one for
// the test's length, since PTK.CFG always lives in the current directory.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace setup_test {

class TempDirTest : public ::testing::Test {
 protected:
  TempDirTest();

  std::string path(const std::string& name) const { return dir_ / name; }
  void write_file(const std::string& name, const std::string& bytes) const { test::spit(path(name), bytes); }
  // The file's bytes; a test failure (an exception) when it cannot be read.
  std::string read_file(const std::string& name) const { return test::slurp(path(name)); }
  bool exists(const std::string& name) const { return test::exists(path(name)); }
  // The names in the directory, sorted.
  std::vector<std::string> names() const { return test::names_in(dir_.path); }

  test::TempDir dir_{test::TempDir::Cwd::enter};
};

// The 69 bytes of PTK.CFG written from the defaults.
extern const std::string kDefaultCfg;

// The form's six headings, in the form's order.
extern const char* const kHeadings[6];

}  // namespace setup_test
