// SPDX-License-Identifier: Apache-2.0
// Whom a board user's mail is from, by the address rule ptk-receive
// follows: an alias with an accent in its plain letters, and the user
// number for an alias that another user's name folds to as well, so that
// every answer finds its way back to the one who wrote.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/send/send_fixture.h"
#include "tools/board_maker.h"

namespace send_test {
namespace {

TEST_F(SendBoard, Sender_AccentedAliasAndAliasesThatFoldAlike) {
  test::spit(dir_ / "DATA/USER.LST", board::user_lst({{"SYSOP", "PAT"},
                                                       {"REN\x90 DUPONT", "Ren\x82 Dupont"},
                                                       {"JOS\x90", "Jose Alvarez"},
                                                       {"JOSE", "Joe Bloggs"},
                                                       {"KIM", "Jos\x82"}},
                                                      1024));
  struct Case {
    std::uint16_t fromuser;
    std::string from_name, from_address;
  } cases[] = {
      {2, "Ren\xc3\xa9 Dupont", "rene.dupont@bbs.example.org"},
      {3, "Jos\xc3\xa9", "3@bbs.example.org"},  // JOSE's alias and KIM's real name fold alike
      {4, "Jose", "4@bbs.example.org"},
      {5, "Kim", "kim@bbs.example.org"},
  };
  std::string file;
  for (const Case& c : cases) file += email("PAT@EXAMPLE.ORG", "Hello", "Hi\r\n", c.fromuser);
  outbound(file);
  const test::Outcome o = run();
  ASSERT_EQ(o.status, 0) << o.err;
  const std::vector<Kept> k = kept();
  ASSERT_EQ(k.size(), std::size(cases));
  for (std::size_t i = 0; i < k.size(); ++i) {
    const ReadBack r = read_back(k[i].bytes);
    EXPECT_EQ(k[i].args, (std::vector<std::string>{"-oi", "-f", cases[i].from_address, "--", "pat@example.org"}));
    EXPECT_EQ(r.from_address, cases[i].from_address);
    EXPECT_EQ(r.from_name, cases[i].from_name);
  }
}

}  // namespace
}  // namespace send_test
