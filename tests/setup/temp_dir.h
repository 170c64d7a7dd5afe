// A fresh directory per test, made the current directory for the test's
// length, since PTK.CFG always lives in the current directory.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace setup_test {

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  void write_file(const std::string& name, const std::string& bytes) const;
  // The file's bytes; a test failure when it cannot be read.
  std::string read_file(const std::string& name) const;
  bool exists(const std::string& name) const;
  // The names in the directory, sorted.
  std::vector<std::string> names() const;

  std::string dir_;

 private:
  std::string old_cwd_;
};

// The 69 bytes of PTK.CFG written from the defaults.
extern const std::string kDefaultCfg;

// The form's six headings, in the form's order.
extern const char* const kHeadings[6];

// The path of the setup program under test.
const char* setup_binary();

}  // namespace setup_test
