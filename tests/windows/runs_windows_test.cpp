// SPDX-License-Identifier: Apache-2.0
// Whole runs of PTK.exe on a board beside other programs that hold what
// PTK needs: a writer with a message open (as DOSBox or a tosser has it
// while it writes), another run tossing the same netmail folder, another
// run's turn at INTERNET.DAT.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/test_programs.h"
#include "tests/test_support.h"
#include "tests/windows/win_child.h"
#include "tools/board_maker.h"

namespace {

const std::string kDate = "22 Dec 26  18:00:00";

class WinRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    board::make_dir(dir_ / "NETMAIL");
    board::make_dir(dir_ / "DATA");
    test::spit(dir_ / "PTK.CFG", board::cfg("C:\\NETMAIL\\", "C:\\DATA\\", "10", "Board", "1024", "500"));
    test::spit(dir_ / "DATA/USER.LST", board::user_lst({{"SYSOP", "PAT OPERATOR"}, {"DARK STAR", "ROBIN HOOD"}}, 1024));
    test::spit(dir_ / "NETMAIL/1.MSG",
               board::message("alice@example.org", "Dark Star", "Hi", kDate, board::gateway_text({"Hello."})));
  }
  wintest::Ran ptk(const std::string& debug = "/D1") {
    std::vector<std::string> args;
    if (!debug.empty()) args.push_back(debug);
    return wintest::run(test::kPtk, {dir_.path, args, {"PTK_DRIVE_C=" + dir_.path}, {}});
  }
  std::string dat() const { return test::exists(dir_ / "DATA/INTERNET.DAT") ? test::slurp(dir_ / "DATA/INTERNET.DAT") : ""; }
  test::TempDir dir_;
};

TEST_F(WinRuns, AMessageOpenForWritingWaitsForTheNextRun) {
  {
    wintest::Holder writer({"write", dir_ / "NETMAIL/1.MSG"});
    ASSERT_TRUE(writer.holding());
    const wintest::Ran ran = ptk();
    EXPECT_EQ(ran.status, 0u);
    EXPECT_NE(ran.out.find("\r\n\rNETMAIL 1.MSG is still being written: left for the next run.\r\n\r"),
              std::string::npos)
        << test::show(ran.out);
    EXPECT_TRUE(test::exists(dir_ / "NETMAIL/1.MSG"));
    EXPECT_EQ(dat(), "");
    // --check tells it too, and takes nothing from the writer.
    const wintest::Ran check = wintest::run(test::kPtk, {dir_.path, {"--check"}, {"PTK_DRIVE_C=" + dir_.path}, {}});
    EXPECT_NE(check.out.find("being written"), std::string::npos) << test::show(check.out);
  }
  // The writer has closed it: the next run delivers it.
  const wintest::Ran ran = ptk();
  EXPECT_EQ(ran.status, 0u) << test::show(ran.out);
  EXPECT_NE(ran.out.find("EXPORTING NETMAIL 1.MSG to WWIV user number 2"), std::string::npos) << test::show(ran.out);
  EXPECT_FALSE(test::exists(dir_ / "NETMAIL/1.MSG"));
  EXPECT_EQ(dat().substr(0, 1), "\x02");
}

TEST_F(WinRuns, ASecondRunOnTheSameNetmailFolderEndsAtOnce) {
  {
    // The other run names the folder in another case: the same folder.
    wintest::Holder other({"run", dir_ / "netmail/1.msg"});
    ASSERT_TRUE(other.holding());
    const wintest::Ran ran = ptk("");
    EXPECT_EQ(ran.status, 1u);
    EXPECT_EQ(ran.out, "\r\n\rAnother PTK run is tossing this netmail directory: this run ends.\r\n\r");
    EXPECT_TRUE(test::exists(dir_ / "NETMAIL/1.MSG"));
  }
  // Once it has ended, however it ended, the lock is free.
  const wintest::Ran ran = ptk("");
  EXPECT_EQ(ran.status, 0u) << test::show(ran.out);
  EXPECT_FALSE(test::exists(dir_ / "NETMAIL/1.MSG"));
}

TEST_F(WinRuns, RunsTakeTurnsAtInternetDat) {
  wintest::Holder turn({"turn", dir_ / "DATA/INTERNET.DAT"});
  ASSERT_TRUE(turn.holding());
  wintest::Ran ran;
  std::thread run([&] { ran = ptk(""); });
  // The run waits for its turn: nothing is written meanwhile, and the
  // file can still be read by the board side.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(dat(), "");
  EXPECT_TRUE(test::exists(dir_ / "NETMAIL/1.MSG"));
  turn.let_go();
  run.join();
  EXPECT_EQ(ran.status, 0u) << test::show(ran.out);
  EXPECT_EQ(dat().substr(0, 1), "\x02");
  EXPECT_FALSE(test::exists(dir_ / "NETMAIL/1.MSG"));
}

}  // namespace
