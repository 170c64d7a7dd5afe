// SPDX-License-Identifier: Apache-2.0
// The address rule as ptk-receive follows it: a user whose name has an
// accent is reached by the name written in plain letters (or with the
// accent, in UTF-8), and an address that two users' names fold to is no
// one user's: it is refused with the reason, and the mail still reaches
// the other recipients.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/netmail_layout.h"
#include "tests/receive/receive_fixture.h"
#include "tools/board_maker.h"

namespace {

using namespace receive_test;

class AddressRule : public ReceiveFault {
 protected:
  void SetUp() override {
    ReceiveFault::SetUp();
    // In CP437, as the board keeps them: É is 0x90, é 0x82.
    test::spit(dir_ / "DATA/USER.LST", board::user_lst({{"SYSOP", "PAT"},
                                                         {"REN\x90 DUPONT", "Ren\x82 Dupont"},
                                                         {"JOS\x90", "Jose Alvarez"},
                                                         {"JOSE", "Joe Bloggs"}},
                                                        1024));
  }
  test::Outcome deliver(const std::vector<std::string>& recipients) {
    test::Child c = child();
    c.args = {"--"};
    c.args.insert(c.args.end(), recipients.begin(), recipients.end());
    return test::run_program(kReceive, c);
  }
  // The user numbers the messages in the netmail directory are for, in
  // the order of their numbers; the messages are taken away.
  std::vector<std::string> delivered_to() {
    std::vector<std::string> to;
    for (int n = 1; test::exists(dir_ / ("NETMAIL/" + std::to_string(n) + ".MSG")); ++n) {
      const std::string path = dir_ / ("NETMAIL/" + std::to_string(n) + ".MSG");
      to.emplace_back(test::slurp(path).data() + netmail::kToUserOffset);
      ::unlink(path.c_str());
    }
    return to;
  }
};

TEST_F(AddressRule, Deliver_AccentedNameAndNamesThatFoldAlike) {
  struct Case {
    const char* what;
    std::vector<std::string> recipients;
    int status;
    std::vector<std::string> users;
    std::string err;
  } cases[] = {
      {"the real name René Dupont in plain letters", {"rene.dupont@bbs.example"}, 0, {"2"}, ""},
      {"in any case", {"Rene.Dupont@bbs.example"}, 0, {"2"}, ""},
      {"with its accent, in UTF-8", {"ren\xc3\xa9.dupont@bbs.example"}, 0, {"2"}, ""},
      {"the alias JOSÉ and the alias JOSE fold alike", {"jose@bbs.example"}, 67, {},
       "ptk-receive: more than one user jose on this board (users 3 and 4)\n"},
      {"so does it with an accent", {"jos\xc3\xa9@bbs.example"}, 67, {},
       "ptk-receive: more than one user jos\xc3\xa9 on this board (users 3 and 4)\n"},
      {"a real name of one of them is that user's", {"jose.alvarez@bbs.example"}, 0, {"3"}, ""},
      {"the others get the mail all the same", {"jose@bbs.example", "sysop@bbs.example"}, 0, {"1"},
       "ptk-receive: more than one user jose on this board (users 3 and 4)\n"},
  };
  for (const Case& k : cases) {
    const test::Outcome o = deliver(k.recipients);
    EXPECT_EQ(o.status, k.status) << k.what << ": " << o.err;
    EXPECT_EQ(o.err, k.err) << k.what;
    EXPECT_EQ(delivered_to(), k.users) << k.what;
  }
}

}  // namespace
