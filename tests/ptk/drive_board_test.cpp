// SPDX-License-Identifier: Apache-2.0
// Whole runs of PTK on boards whose drive C: is a host directory, kept by
// DOSBox (upper case) and dosemu (lower case).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "tests/test_programs.h"
#include "tests/test_support.h"
#include "tools/board_maker.h"

namespace {

// Whole runs on boards whose drive C: is a host directory.
class DriveBoard : public ::testing::Test {
 protected:
  void make(bool lower_case) {
    auto n = [&](std::string s) {
      if (lower_case)
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return s;
    };
    board::make_dir(drive_ / n("FD/NETMAIL"));
    board::make_dir(drive_ / n("WWIV/DATA"));
    test::spit(board_ / n("PTK.CFG"),
               board::cfg("C:\\FD\\NETMAIL\\", "c:\\wwiv\\data\\", "300", "BBS", "1024", "500"));
    test::spit(drive_ / n("WWIV/DATA/USER.LST"), board::user_lst({{"SYSOP", "PAT"}, {"DARK STAR", "ROBIN"}}, 1024));
    for (int i : {1, 7, 120})
      test::spit(drive_ / n("FD/NETMAIL/" + std::to_string(i) + ".MSG"),
                 board::message("G", i == 120 ? "nobody" : "dark.star", "S", "D", board::gateway_text({"x"})));
    data_ = drive_ / n("WWIV/DATA");
    netmail_ = drive_ / n("FD/NETMAIL");
  }
  test::Outcome run() { return test::run_ptk({board_.path, {}, {"PTK_DRIVE_C=" + drive_.path}, -1}); }

  test::TempDir drive_, board_;
  std::string data_, netmail_;
};

TEST_F(DriveBoard, UpperCaseBoardCreatesInternetDat) {
  make(false);
  const test::Outcome o = run();
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.status, 0);
  // INTENT.PTK: the note of a delivery on its way, beside INTERNET.DAT.
  EXPECT_EQ(test::names_in(data_), (std::vector<std::string>{"INTENT.PTK", "INTERNET.DAT", "USER.LST"}));
  EXPECT_EQ(test::names_in(netmail_), std::vector<std::string>{"120.MSG"});
}

TEST_F(DriveBoard, LowerCaseBoardAppendsToItsOwnFile) {
  make(true);
  test::spit(data_ + "/internet.dat", "");
  const test::Outcome o = run();
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(test::names_in(data_), (std::vector<std::string>{"INTENT.PTK", "internet.dat", "user.lst"}));
  std::string dat = test::slurp(data_ + "/internet.dat");
  EXPECT_EQ(std::count(dat.begin(), dat.end(), '\0'), 2);
  EXPECT_EQ(test::names_in(netmail_), std::vector<std::string>{"120.msg"});
}

TEST_F(DriveBoard, UnmappedDriveIsRefused) {
  make(false);
  const test::Outcome o = test::run_ptk({board_.path, {}, {}, -1});
  EXPECT_EQ(test::show(o.out), test::show("\r\n\r\n\r PTK.CFG names drive C:, but PTK_DRIVE_C is not set!\a\r\n\r"));
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(test::names_in(netmail_).size(), 3u);
  EXPECT_EQ(test::names_in(data_), std::vector<std::string>{"USER.LST"});
}

}  // namespace
