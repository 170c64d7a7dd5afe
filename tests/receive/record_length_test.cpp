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

// The address rule finds aliases with accents and real names too, folded:
// the record it finds is asked of NAMES.LST all the same, by its alias.
TEST_F(ReceiveBoardFiles, NameFoundByTheFoldedRuleIsAskedOfNamesLst) {
  list_[6].name = "REN\x90 DUPONT";            // RENÉ DUPONT in code page 437
  list_[7].realname = "J\x82r\x93me Lef\x8avre";  // Jérôme Lefèvre
  const std::string rene = "REN\xc3\x89 DUPONT";  // as the log shows it
  const std::string alias8 = list_[7].name;
  put(1024, true, true, "1024");
  const std::string written = wwiv_board::names_lst(list_);
  std::string swapped = written, without_rene;  // 7 and 8 given each other's numbers; 7 left out
  for (std::size_t at = 0; at < written.size(); at += wwiv_board::kSmalrecSize) {
    char& number = swapped[at + 31];
    if (number == 7 || number == 8) number = static_cast<char>(15 - number);
    if (written[at + 31] != 7 || written[at + 32] != 0) without_rene += written.substr(at, wwiv_board::kSmalrecSize);
  }
  struct Case {
    const char* what;
    const std::string& names;
    const char* to;
    std::string err;  // empty: delivered to `unum`
    const char* unum;
  } cases[] = {
      {"as written, by the alias", written, "rene.dupont@bbs.example", "", "7"},
      {"as written, by the real name", written, "jerome.lefevre@bbs.example", "", "8"},
      {"as written, é in UTF-8", written, "ren\xc3\xa9.dupont@bbs.example", "", "7"},
      {"swapped, by the alias", swapped, "rene.dupont@bbs.example",
       "ptk-receive: rene.dupont is found in USER.LST's record 7, but the board's NAMES.LST gives its alias " + rene +
           " number 8: the mail waits\n",
       ""},
      {"swapped, by the real name", swapped, "jerome.lefevre@bbs.example",
       "ptk-receive: jerome.lefevre is found in USER.LST's record 8, but the board's NAMES.LST gives its alias " +
           alias8 + " number 7: the mail waits\n",
       ""},
      {"left out", without_rene, "Rene.Dupont@bbs.example",
       "ptk-receive: Rene.Dupont is found in USER.LST's record 7, whose alias " + rene +
           " the board's NAMES.LST does not list: the mail waits\n",
       ""},
  };
  for (const Case& k : cases) {
    test::spit(dir_ / "DATA/NAMES.LST", k.names);
    const test::Outcome o = to(k.to);
    if (k.err.empty()) {
      EXPECT_EQ(o.status, 0) << k.what << ": " << o.err;
      EXPECT_EQ(delivered_to(), k.unum) << k.what;
    } else {
      EXPECT_EQ(o.status, 75) << k.what;
      EXPECT_EQ(o.err, k.err) << k.what;
      EXPECT_EQ(netmail(), std::vector<std::string>{}) << k.what;
    }
  }
  // Whatever NAMES.LST says of a name, a number goes through.
  test::spit(dir_ / "DATA/NAMES.LST", swapped);
  EXPECT_EQ(to("7@bbs.example").status, 0);
  EXPECT_EQ(delivered_to(), "7");

  // Two users whose aliases fold alike are no one user's address, though
  // NAMES.LST lists both: nobody, not a wait.
  list_[8].name = "JOS\x90";
  list_[9].name = "JOSE";
  put(1024, true, true, "1024");
  const test::Outcome two = to("jose@bbs.example");
  EXPECT_EQ(two.status, 67);
  EXPECT_EQ(two.err, "ptk-receive: more than one user jose on this board (users 9 and 10)\n");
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
