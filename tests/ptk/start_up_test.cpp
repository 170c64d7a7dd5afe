// SPDX-License-Identifier: Apache-2.0
// A set-up call of a program's start that fails, made to fail for real (a
// preloaded library refuses the signal it sets): a guard with a way round
// is warned of and the run goes on, survive_failed_writes ends the program
// before it touches a file.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/ptk/board_fixture.h"
#include "tests/test_programs.h"
#include "tests/test_support.h"

namespace {

using test::Board;
using test::show;

class StartUp : public Board {
 protected:
  void SetUp() override {
    Board::SetUp();
    users({{"SYSOP", "PAT"}});
    msg(1, "sysop");
  }
  // PTK, or `program`, with the signal `sig` refused.
  test::Outcome refusing(int sig, const std::string& program = {}, const std::string& stdin_path = {}) {
    test::Child c{dir_.path};
    c.env = test::refusing_signal(FAIL_SIGNAL_LIBRARY, sig);
    c.stdin_path = stdin_path;
    return program.empty() ? test::run_ptk(c) : test::run_program(program, c);
  }
};

TEST_F(StartUp, GuardsWithAWayRoundAreWarnedOfAndTheRunGoesOn) {
  struct Case {
    int sig;
    std::string warning;
  } cases[] = {
      {SIGBUS, "warning: cannot guard mapped files (Invalid argument): USER.LST is read in blocks."},
      {SIGIO, "warning: cannot guard leases (Invalid argument): a message still being written cannot be told."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warning);
    msg(1, "sysop");
    ::unlink((dir_ / "DATA/INTERNET.DAT").c_str());
    const test::Outcome o = refusing(c.sig);
    EXPECT_EQ(show(o.out), show("\r\n\r" + c.warning + "\r\n\r"));
    EXPECT_EQ(o.status, 1);  // reported
    EXPECT_EQ(netmail(), std::vector<std::string>{});
    EXPECT_EQ(show(delivered()), show(test::delivery(1)));
  }
}

TEST_F(StartUp, WritesThatCannotBeMadeToFailEndTheRunFirst) {
  const test::Outcome o = refusing(SIGPIPE);
  EXPECT_EQ(show(o.out), show("\r\n\rcannot make failed writes fail rather than end the program (SIGPIPE: Invalid "
                              "argument): nothing was done.\r\n\r"));
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(netmail(), std::vector<std::string>{"1.MSG"});
  EXPECT_FALSE(test::exists(dir_ / "DATA/INTERNET.DAT"));
}

// Setup ends the same way, before its form, its PTK.CFG as it was.
TEST_F(StartUp, SetupEndsBeforeTheFormWhenWritesCannotBeMadeToFail) {
  const std::string before = test::slurp(dir_ / "PTK.CFG");
  test::spit(dir_ / "answers", "NETMAIL\\\n");
  const test::Outcome o = refusing(SIGPIPE, test::kSetup, dir_ / "answers");
  EXPECT_EQ(o.err, "setup: cannot make failed writes fail rather than end the program (SIGPIPE: Invalid argument): "
                   "nothing was done\n");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(show(test::slurp(dir_ / "PTK.CFG")), show(before));
}

TEST_F(StartUp, SetupWarnsOfTheTerminalsPutBackAndStillSaves) {
  test::spit(dir_ / "answers", "NETMAIL\\\n");
  const test::Outcome o = refusing(SIGINT, test::kSetup, dir_ / "answers");
  EXPECT_EQ(o.err, "setup: warning: cannot have a signal put the terminal back: Invalid argument\n");
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(test::slurp(dir_ / "PTK.CFG").find("NETMAIL\\\r\n"), std::string::npos);
}

}  // namespace
