// SPDX-License-Identifier: Apache-2.0
// A wrong USER_REC_LEN, shown by the board's own CONFIG.DAT or NAMES.LST or
// by the shape of USER.LST: ptk-receive keeps mail by name (75, try again
// later) with the reason, and writes no message that PTK would then give
// to the wrong user; mail to a user number goes through, as PTK delivers
// it.  A name found in a record NAMES.LST does not give that user waits
// too, and so does one not found while MAXUSERS is below the board's.
#include <random>
#include <string>
#include <vector>

#include "tests/receive/receive_fixture.h"
#include "tests/test_support.h"
#include "tests/wwiv/wwiv_board.h"

namespace {

using namespace receive_test;
using wwiv_board::User;

class ReceiveBoardFiles : public ReceiveFault {
 protected:
  void SetUp() override {
    ReceiveFault::SetUp();
    std::mt19937 random(11);
    for (int k = 1; k <= 40; ++k) {
      list_.push_back(wwiv_board::typical_user(k, random));
      list_.back().email = "user" + std::to_string(k) + ".of.the.board@example.com";
    }
    list_[4].gone = User::Gone::unlisted;
  }
  void put(std::size_t reclen, bool config_dat, bool names_lst, const std::string& urlen, int maxusers = 41,
           const std::string& ptk_maxusers = "500") {
    test::spit(dir_ / "DATA/USER.LST", wwiv_board::user_lst(list_, reclen));
    std::remove((dir_ / "CONFIG.DAT").c_str());
    std::remove((dir_ / "DATA/NAMES.LST").c_str());
    if (config_dat)
      test::spit(dir_ / "CONFIG.DAT", wwiv_board::config_dat("DATA\\", static_cast<int>(reclen), maxusers));
    if (names_lst) test::spit(dir_ / "DATA/NAMES.LST", wwiv_board::names_lst(list_));
    test::spit(dir_ / "PTK.CFG", board::cfg("NETMAIL\\", "DATA\\", "10", "Test BBS", urlen, ptk_maxusers));
  }
  // User k's alias with dots for blanks, at the board's domain.
  std::string address(int k) const {
    std::string to = list_[static_cast<std::size_t>(k - 1)].name;
    for (char& c : to) c = c == ' ' ? '.' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return to + "@bbs.example";
  }
  // The user the one message in NETMAIL is for, as its toUser says, and
  // the message taken away.
  std::string delivered_to() {
    const std::vector<std::string> left = netmail();
    if (left.size() != 1) return "(" + std::to_string(left.size()) + " messages)";
    const std::string msg = test::slurp(dir_ / ("NETMAIL/" + left[0]));
    std::remove((dir_ / ("NETMAIL/" + left[0])).c_str());
    return std::string(msg.c_str() + 36);
  }
  test::Outcome to(const std::string& recipient) {
    test::Child c = child();
    c.args.back() = recipient;
    return receive(c);
  }
  std::vector<User> list_;
};

TEST_F(ReceiveBoardFiles, WrongLengthKeepsMailByNameAndLetsNumbersThrough) {
  const std::string rest = ": nothing is delivered by name until USER_REC_LEN in PTK.CFG is right.\n";
  struct Case {
    const char* what;
    std::size_t reclen;
    bool config_dat, names_lst;
    std::string why;  // after "ptk-receive: "
  } cases[] = {
      {"CONFIG.DAT", 1024, true, false, "USER_REC_LEN in PTK.CFG is 512, but the board's CONFIG.DAT says 1024" + rest},
      {"NAMES.LST", 1024, false, true, ""},
      {"the shape", 1024, false, false,
       "USER.LST does not look like records of 512 bytes (it looks like records of 1024)" + rest},
  };
  for (const Case& k : cases) {
    put(k.reclen, k.config_dat, k.names_lst, "512");
    // Mail for user 20's alias would go to user 40 at this length.
    const test::Outcome by_name = to(address(20));
    EXPECT_EQ(by_name.status, 75) << k.what << ": " << by_name.err;
    if (!k.why.empty()) {
      EXPECT_EQ(by_name.err, "ptk-receive: " + k.why) << k.what;
    } else {
      EXPECT_TRUE(by_name.err.starts_with("ptk-receive: USER_REC_LEN in PTK.CFG is 512, but at that length 32 of the "
                                          "32 users looked up in the board's NAMES.LST are not in their records"))
          << by_name.err;
    }
    EXPECT_EQ(netmail(), std::vector<std::string>{}) << k.what;
    // A number alone names the user, and goes through.
    const test::Outcome by_number = to("3@bbs.example");
    EXPECT_EQ(by_number.status, 0) << k.what << ": " << by_number.err;
    EXPECT_EQ(delivered_to(), "3") << k.what;
    // Both in one mail: it waits, whole.
    test::Child both = child();
    both.args = {"3@bbs.example", address(20)};
    EXPECT_EQ(receive(both).status, 75) << k.what;
    EXPECT_EQ(netmail(), std::vector<std::string>{}) << k.what;
  }

  // Read at a length longer than the board's, user 40's record is past the
  // end of the list: the mail waits, since the board has that user.
  put(512, true, false, "1024");
  const test::Outcome past = to("40@bbs.example");
  EXPECT_EQ(past.status, 75);
  EXPECT_EQ(past.err, "ptk-receive: no user 40 in USER.LST read at that length: USER_REC_LEN in PTK.CFG is 1024, but "
                      "the board's CONFIG.DAT says 512" + rest);

  // Mended, the mail by name reaches user 20.
  put(1024, true, true, "1024");
  const test::Outcome mended = to(address(20));
  EXPECT_EQ(mended.status, 0) << mended.err;
  EXPECT_EQ(delivered_to(), "20");
}

TEST_F(ReceiveBoardFiles, NameNamesLstDoesNotVouchForWaits) {
  put(1024, true, true, "1024");
  const test::Outcome deleted = to(address(5));
  EXPECT_EQ(deleted.status, 75);
  std::string alias = list_[4].name;
  std::string local = address(5).substr(0, address(5).find('@'));
  EXPECT_EQ(deleted.err, "ptk-receive: " + local + " is found in USER.LST's record 5, whose alias " + alias +
                             " the board's NAMES.LST does not list: the mail waits\n");
  EXPECT_EQ(netmail(), std::vector<std::string>{});
}

TEST_F(ReceiveBoardFiles, NobodyWhileMaxUsersIsBelowTheBoardsWaits) {
  put(1024, true, false, "1024", 500, "30");
  const test::Outcome above = to(address(35));
  EXPECT_EQ(above.status, 75);
  EXPECT_EQ(above.err, "ptk-receive: no user " + address(35).substr(0, address(35).find('@')) +
                           " among users 1 to 29: MAXUSERS in PTK.CFG is 30, but the board's CONFIG.DAT says 500: "
                           "users 30 and above are never found by name, and mail to them by name waits.\n");
  // Below MAXUSERS the mail goes as always.
  EXPECT_EQ(to(address(20)).status, 0);
  EXPECT_EQ(delivered_to(), "20");
}

}  // namespace
