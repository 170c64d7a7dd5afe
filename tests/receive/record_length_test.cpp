// SPDX-License-Identifier: Apache-2.0
// A USER_REC_LEN that does not fit USER.LST: ptk-receive keeps the mail
// (75, try again later) with the reason, and writes no message that PTK
// would then give to the wrong user.
#include <string>
#include <vector>

#include "tests/receive/receive_fixture.h"
#include "tests/test_support.h"
#include "tools/board_maker.h"

namespace {

using namespace receive_test;

TEST_F(ReceiveFault, WrongRecordLengthDefersTheMail) {
  std::vector<board::User> list;
  for (int k = 1; k <= 11; ++k) list.push_back({"USER0" + std::to_string(k), "REAL NAME " + std::to_string(k)});
  test::spit(dir_ / "DATA/USER.LST", board::lived_in_user_lst(list, 512));  // PTK.CFG says 1024
  test::Child c = child();
  // By number too: whether the board has user 4 is read from the record the
  // wrong length points at.
  for (const char* to : {"4@bbs.example", "user04@bbs.example"}) {
    c.args.back() = to;
    const test::Outcome o = receive(c);
    EXPECT_EQ(o.status, 75) << to << ": " << o.err;
    EXPECT_EQ(o.err,
              "ptk-receive: USER.LST does not look like records of 1024 bytes (it looks like records of 512): nothing "
              "is delivered by name until USER_REC_LEN in PTK.CFG is right.\n")
        << to;
    EXPECT_EQ(netmail(), std::vector<std::string>{}) << to;
  }

  // The right length lets the same mail through, to user 4.
  test::spit(dir_ / "PTK.CFG", board::cfg("NETMAIL\\", "DATA\\", "10", "Test BBS", "512", "500"));
  const test::Outcome mended = receive(c);
  EXPECT_EQ(mended.status, 0) << mended.err;
  ASSERT_EQ(netmail(), std::vector<std::string>{"1.MSG"});
  EXPECT_EQ(test::slurp(dir_ / "NETMAIL/1.MSG").substr(36, 2), std::string("4\0", 2));
}

}  // namespace
