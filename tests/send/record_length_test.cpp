// SPDX-License-Identifier: Apache-2.0
// ptk-send and the board's own CONFIG.DAT and NAMES.LST: a USER_REC_LEN the
// board's CONFIG.DAT does not have sends nothing (a sender's record read at
// the wrong length is another user's); a sender whose alias NAMES.LST does
// not give that user is sent from the user number, which ptk-receive takes
// back to the same user, never from the alias.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/send/send_fixture.h"
#include "tests/wwiv/wwiv_board.h"
#include "tools/board_maker.h"

namespace send_test {
namespace {

using wwiv_board::User;

std::vector<User> four() {
  std::mt19937 random(4);
  std::vector<User> list;
  for (const char* alias : {"SYSOP", "NIGHT OWL", "DARK STAR", "ZERO COOL"}) {
    list.push_back(wwiv_board::typical_user(static_cast<int>(list.size()) + 1, random));
    list.back().name = alias;
  }
  return list;
}

TEST_F(SendBoard, RecordLength_ConfigDatOfAnotherLengthSendsNothing) {
  test::spit(dir_ / "DATA/USER.LST", wwiv_board::user_lst(four(), 512));
  test::spit(dir_ / "CONFIG.DAT", wwiv_board::config_dat("DATA\\", 512, 5));
  const std::string file = email("A@EXAMPLE.ORG", "T", "x\r\n", 2);
  outbound(file);
  const test::Outcome o = run();
  EXPECT_EQ(o.status, 78);
  EXPECT_TRUE(o.err.starts_with("ptk-send: USER_REC_LEN in PTK.CFG is 1024, but the board's CONFIG.DAT says 512: "
                                "nothing is sent until USER_REC_LEN in PTK.CFG is right"))
      << o.err;
  EXPECT_TRUE(kept().empty());
  EXPECT_EQ(test::slurp(net("S32767.NET")), file);

  // Mended, the mail goes from the alias.
  test::spit(dir_ / "PTK.CFG", board::cfg("NETMAIL\\", "DATA\\", "300", "Test BBS", "512", "500"));
  EXPECT_EQ(run().status, 0);
  ASSERT_EQ(kept().size(), 1u);
  EXPECT_EQ(read_back(kept()[0].bytes).from_address, "night.owl@bbs.example.org");
}

TEST_F(SendBoard, RecordLength_SenderNamesLstDoesNotVouchForGoesFromTheNumber) {
  const std::vector<User> list = four();
  test::spit(dir_ / "DATA/USER.LST", wwiv_board::user_lst(list, 1024));
  // NAMES.LST gives NIGHT OWL number 3, DARK STAR number 2.
  std::string names = wwiv_board::names_lst(list);
  for (std::size_t at = 0; at < names.size(); at += 33)
    if (names[at + 31] == 2 || names[at + 31] == 3) names[at + 31] = static_cast<char>(5 - names[at + 31]);
  for (const bool vouched : {false, true}) {
    test::spit(dir_ / "DATA/NAMES.LST", vouched ? wwiv_board::names_lst(list) : names);
    std::filesystem::remove_all(dir_ / "outbox");
    std::filesystem::create_directory(dir_ / "outbox");
    outbound(email("A@EXAMPLE.ORG", "T", "x\r\n", 2));
    const test::Outcome o = run();
    EXPECT_EQ(o.status, 0) << o.err;
    ASSERT_EQ(kept().size(), 1u);
    const ReadBack r = read_back(kept()[0].bytes);
    EXPECT_EQ(r.from_name, "NIGHT OWL");
    EXPECT_EQ(r.from_address, vouched ? "night.owl@bbs.example.org" : "2@bbs.example.org");
  }
}

}  // namespace
}  // namespace send_test
