// SPDX-License-Identifier: Apache-2.0
// Whole runs of PTK on boards that keep their own CONFIG.DAT and NAMES.LST,
// written as WWIV writes them: a wrong USER_REC_LEN told in the words of the
// file that shows it, with mail by number delivered and mail by name left;
// a name found in a record NAMES.LST does not give that user left, told;
// a MAXUSERS below the board's told; and --check showing each file.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/ptk/board_fixture.h"
#include "tests/test_support.h"
#include "tests/wwiv/wwiv_board.h"

namespace {

using wwiv_board::User;

class WwivBoard : public test::Board {
 protected:
  // Forty users; user 5 deleted with the record kept (not in NAMES.LST),
  // user 6 deleted blank.
  void SetUp() override {
    test::Board::SetUp();
    std::mt19937 random(40);
    for (int k = 1; k <= 40; ++k) list_.push_back(wwiv_board::typical_user(k, random));
    list_[4].gone = User::Gone::unlisted;
    list_[5].gone = User::Gone::blank;
  }
  void put(std::size_t reclen, bool config_dat, bool names_lst, int maxusers = 41) {
    test::spit(dir_ / "DATA/USER.LST", wwiv_board::user_lst(list_, reclen));
    if (config_dat)
      test::spit(dir_ / "CONFIG.DAT", wwiv_board::config_dat("DATA\\", static_cast<int>(reclen), maxusers));
    if (names_lst) test::spit(dir_ / "DATA/NAMES.LST", wwiv_board::names_lst(list_));
  }
  // The alias of user k with dots for blanks, in lower case, as mail from
  // the Internet names it.
  std::string addressed(int k) const {
    std::string to = list_[static_cast<std::size_t>(k - 1)].name;
    for (char& c : to) c = c == ' ' ? '.' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return to;
  }
  std::vector<User> list_;
};

bool has(const std::string& out, const std::string& line) { return out.find(line) != std::string::npos; }

void expect_lines(const test::Outcome& o, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) EXPECT_TRUE(has(o.out, line)) << line << "\n" << o.out;
}

// Records of each length read right and wrong, with CONFIG.DAT, NAMES.LST
// or both: read wrong, the line of the file that shows it, mail by number
// delivered and mail for the alias of user 20 left (at 512 for records of
// 1,024 it went to user 40); read right, that mail reaches user 20.
TEST_F(WwivBoard, Run_WrongLengthIsToldByTheBoardsFiles) {
  const std::string rest = ": nothing is delivered by name until USER_REC_LEN in PTK.CFG is right.\r\n\r";
  struct Case {
    std::size_t reclen;
    int urlen;
    bool config_dat, names_lst;
  } cases[] = {
      {1024, 512, true, false},  {1024, 512, false, true}, {1024, 512, true, true}, {512, 1024, true, false},
      {700, 1024, false, true},  {2048, 1024, true, true}, {700, 512, true, false}, {1024, 1024, true, true},
      {700, 700, false, true},   {2048, 2048, true, false},
  };
  for (const Case& k : cases) {
    std::remove((dir_ / "CONFIG.DAT").c_str());
    std::remove((dir_ / "DATA/NAMES.LST").c_str());
    std::remove((dir_ / "DATA/INTERNET.DAT").c_str());
    put(k.reclen, k.config_dat, k.names_lst);
    config("10", "500", "NETMAIL\\", "DATA\\", std::to_string(k.urlen));
    msg(1, addressed(20));
    msg(2, "3");
    const std::string what = std::to_string(k.reclen) + "-byte records read at " + std::to_string(k.urlen) +
                             (k.config_dat ? ", CONFIG.DAT" : "") + (k.names_lst ? ", NAMES.LST" : "");
    const test::Outcome o = run();
    if (static_cast<int>(k.reclen) == k.urlen) {
      EXPECT_EQ(o.status, 0) << what << "\n" << o.out;
      EXPECT_EQ(o.out, "") << what;
      EXPECT_TRUE(test::same_bytes(delivered(), test::delivery(20) + test::delivery(3))) << what;
      continue;
    }
    EXPECT_EQ(o.status, 1) << what;
    std::string line = "\r\n\rUSER_REC_LEN in PTK.CFG is " + std::to_string(k.urlen) + ", but ";
    if (k.config_dat) {
      line += "the board's CONFIG.DAT says " + std::to_string(k.reclen) + rest;
    } else {
      // The first of the names looked at is the first in NAMES.LST.
      const std::string names = wwiv_board::names_lst(list_);
      const std::string first = names.substr(0, names.find('\0'));
      const int number = static_cast<unsigned char>(names[31]) | static_cast<unsigned char>(names[32]) << 8;
      line += "at that length 32 of the 32 users looked up in the board's NAMES.LST are not in their records of "
              "USER.LST (" + first + ", number " + std::to_string(number) + ", among them)" + rest;
    }
    EXPECT_EQ(test::show(o.out), test::show(line)) << what;
    EXPECT_EQ(netmail(), std::vector<std::string>{"1.MSG"}) << what;
    EXPECT_TRUE(test::same_bytes(delivered(), test::delivery(3))) << what;
    std::remove((dir_ / "NETMAIL/1.MSG").c_str());
  }
}

// With the length right, NAMES.LST keeps mail from a record that is not
// that user's: a deleted user whose record is kept, and a record whose
// alias NAMES.LST gives another number.  Each is told and left; the rest
// goes as always.
TEST_F(WwivBoard, Run_NameInARecordNamesLstDoesNotGiveThatUserStays) {
  put(1024, true, true);
  // NAMES.LST gives user 8's alias number 9 and user 9's number 8.
  std::string names = wwiv_board::names_lst(list_);
  for (std::size_t at = 0; at < names.size(); at += 33) {
    const int number = static_cast<unsigned char>(names[at + 31]);
    if (number == 8 || number == 9) names[at + 31] = static_cast<char>(17 - number);
  }
  test::spit(dir_ / "DATA/NAMES.LST", names);
  msg(1, addressed(5));
  msg(2, addressed(8));
  msg(3, addressed(7));
  msg(4, "");  // the first record without an alias: user 6, blank
  const test::Outcome o = run();
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(test::show(o.out),
            test::show("\r\n\rNETMAIL 1.MSG is for " + addressed(5) + ", found in USER.LST's record 5, whose alias " +
                       list_[4].name + " the board's NAMES.LST does not list: left in place.\r\n\r"
                       "\r\n\rNETMAIL 2.MSG is for " + addressed(8) + ", found in USER.LST's record 8, but the "
                       "board's NAMES.LST gives its alias " + list_[7].name + " number 9: left in place.\r\n\r"
                       "\r\n\rNETMAIL 4.MSG is for , found in USER.LST's record 6, which holds no alias the board's "
                       "NAMES.LST could list: left in place.\r\n\r"));
  EXPECT_EQ(netmail(), (std::vector<std::string>{"1.MSG", "2.MSG", "4.MSG"}));
  EXPECT_TRUE(test::same_bytes(delivered(), test::delivery(7)));

  const test::Outcome check = run({"--check"});
  EXPECT_EQ(check.status, 0) << check.out;
  expect_lines(check, {"NAMES.LST DATA/NAMES.LST: 38 name(s); 32 looked up in USER.LST, 31 found at their numbers\r\n",
                       "1.MSG from Gateway to " + addressed(5) + ": stays: found in USER.LST's record 5, whose alias " +
                           list_[4].name + " the board's NAMES.LST does not list\r\n",
                       "2.MSG from Gateway to " + addressed(8) + ": stays: found in USER.LST's record 8, but the "
                           "board's NAMES.LST gives its alias " + list_[7].name + " number 9\r\n"});
}

TEST_F(WwivBoard, Run_MaxUsersBelowTheBoardsIsToldAndDeliveryGoesOn) {
  put(1024, true, false, 500);
  config("10", "30");
  msg(1, addressed(20));
  msg(2, addressed(35));  // never found by name: the search ends at user 29
  const test::Outcome o = run();
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(test::show(o.out), test::show("\r\n\rMAXUSERS in PTK.CFG is 30, but the board's CONFIG.DAT says 500: users "
                                          "30 and above are never found by name, and mail to them by name "
                                          "waits.\r\n\r"));
  EXPECT_EQ(netmail(), std::vector<std::string>{"2.MSG"});
  EXPECT_TRUE(test::same_bytes(delivered(), test::delivery(20)));
  const test::Outcome check = run({"--check"});
  EXPECT_TRUE(has(check.out, "  warning: MAXUSERS in PTK.CFG is 30, but the board's CONFIG.DAT says 500")) << check.out;
}

// A NAMES.LST that is there but cannot be opened or read (the failure made
// to happen by strace): a name found waits, told with the reason; the
// number goes; the length is CONFIG.DAT's to show.
TEST_F(WwivBoard, Run_NamesLstThatCannotBeReadKeepsMailByName) {
  const std::string strace = test::find_program("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed";
  put(1024, true, true);
  struct Case {
    const char* inject;
    const char* reason;
  } cases[] = {{"pread64:error=EIO", "Input/output error"}, {"openat:error=EACCES", "Permission denied"}};
  for (const Case& k : cases) {
    std::remove((dir_ / "DATA/INTERNET.DAT").c_str());
    msg(1, addressed(20));
    msg(2, "3");
    const test::Outcome o =
        test::run_failing_calls(strace, test::kPtk, {dir_.path}, {"DATA/NAMES.LST", dir_ / "DATA/NAMES.LST"}, {k.inject});
    EXPECT_EQ(o.status, 1) << k.inject;
    EXPECT_EQ(test::show(o.out), test::show(std::string("\r\n\rDATA\\NAMES.LST (WWIV name index) could not be asked "
                                                        "about WWIV user number 20 (cannot read NAMES.LST: ") +
                                            k.reason + ").\r\n\r"))
        << k.inject;
    EXPECT_EQ(netmail(), std::vector<std::string>{"1.MSG"}) << k.inject;
    EXPECT_TRUE(test::same_bytes(delivered(), test::delivery(3))) << k.inject;
    const test::Outcome check = test::run_failing_calls(strace, test::kPtk, {dir_.path, {"--check"}},
                                                        {"DATA/NAMES.LST", dir_ / "DATA/NAMES.LST"}, {k.inject});
    EXPECT_TRUE(has(check.out, std::string("NAMES.LST DATA/NAMES.LST: cannot be read: ") + k.reason + "; not used\r\n"))
        << check.out;
  }
}

// --check shows each file, where it is and what it says, and what a run
// would make of them.
TEST_F(WwivBoard, Check_ShowsEachSource) {
  put(1024, true, true);
  const test::Outcome right = run({"--check"});
  EXPECT_EQ(right.status, 0) << right.out;
  expect_lines(right, {"CONFIG.DAT CONFIG.DAT: data directory DATA\\ (PTK.CFG's), user record length 1024, "
                       "MAXUSERS 41\r\n",
                       "  its layout is proven: it names PTK.CFG's data directory\r\n",
                       "NAMES.LST DATA/NAMES.LST: 38 name(s); 32 looked up in USER.LST, 32 found at their numbers\r\n",
                       "\r\nA run would accept this configuration: 0 message(s) delivered, 0 left in place.\r\n"});
  EXPECT_FALSE(has(right.out, "USER.LST's shape")) << right.out;

  // Another data directory: CONFIG.DAT proves nothing, NAMES.LST decides.
  test::spit(dir_ / "CONFIG.DAT", wwiv_board::config_dat("D:\\BBS\\DATA\\", 512, 41));
  config("10", "500", "NETMAIL\\", "DATA\\", "512");
  const test::Outcome other = run({"--check"});
  EXPECT_EQ(other.status, 1) << other.out;
  expect_lines(other, {"CONFIG.DAT CONFIG.DAT: data directory D:\\BBS\\DATA\\ (not PTK.CFG's), user record "
                       "length 512, MAXUSERS 41\r\n",
                       "  its layout is not proven (another data directory): not used\r\n",
                       "NAMES.LST DATA/NAMES.LST: 38 name(s); 32 looked up in USER.LST, 0 found at their numbers\r\n",
                       "\r\nA run would deliver nothing by name until USER_REC_LEN in PTK.CFG is right: 0 "
                       "message(s) delivered, 0 left in place.\r\n"});
}

// A PTK.CFG saved by an editor that puts a UTF-8 byte order mark first: the
// refusal names the mark, which the directory's text would not show.
TEST_F(WwivBoard, Run_ByteOrderMarkIsToldAsThat) {
  test::spit(dir_ / "PTK.CFG", "\xEF\xBB\xBF" + board::cfg("NETMAIL\\", "DATA\\", "10", "Test BBS", "1024", "500"));
  const test::Outcome o = run();
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(test::show(o.out),
            test::show("\r\n\r\n\r PTK.CFG begins with a UTF-8 byte order mark (the bytes EF BB BF, as some Windows "
                       "editors save a file), which PTK reads as part of the netmail directory: save PTK.CFG "
                       "without it!\a\r\n\r"));
  const test::Outcome check = run({"--check"});
  EXPECT_EQ(check.status, 1);
  EXPECT_TRUE(has(check.out, "  PTK.CFG line 1: begins with a UTF-8 byte order mark (the bytes EF BB BF, as some "
                             "Windows editors save a file), which a run reads as part of the netmail directory\r\n"))
      << check.out;
}

}  // namespace
