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
  for (const char* alias : {"SYSOP", "NIGHT OWL", "REN\x90 DUPONT", "ZERO COOL"}) {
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
  // NAMES.LST as the board writes it; with NIGHT OWL and RENÉ DUPONT given
  // each other's numbers, 3 and 2; and with RENÉ DUPONT left out.
  const std::string written = wwiv_board::names_lst(list);
  std::string swapped = written, without_rene;
  for (std::size_t at = 0; at < written.size(); at += wwiv_board::kSmalrecSize) {
    if (swapped[at + 31] == 2 || swapped[at + 31] == 3) swapped[at + 31] = static_cast<char>(5 - swapped[at + 31]);
    if (written[at + 31] != 3) without_rene += written.substr(at, wwiv_board::kSmalrecSize);
  }
  struct Case {
    const char* what;
    const std::string& names;
    const char* night_owl;  // user 2's address
    const char* rene;       // user 3's, whose alias folds to plain letters
  } cases[] = {
      {"as written", written, "night.owl@bbs.example.org", "rene.dupont@bbs.example.org"},
      {"swapped", swapped, "2@bbs.example.org", "3@bbs.example.org"},
      {"RENÉ left out", without_rene, "night.owl@bbs.example.org", "3@bbs.example.org"},
  };
  for (const Case& k : cases) {
    test::spit(dir_ / "DATA/NAMES.LST", k.names);
    std::filesystem::remove_all(dir_ / "outbox");
    std::filesystem::create_directory(dir_ / "outbox");
    outbound(email("A@EXAMPLE.ORG", "T", "x\r\n", 2) + email("A@EXAMPLE.ORG", "T", "x\r\n", 3));
    const test::Outcome o = run();
    EXPECT_EQ(o.status, 0) << k.what << ": " << o.err;
    ASSERT_EQ(kept().size(), 2u) << k.what;
    // The alias stays the display name, as the board capitalises it.
    const ReadBack night_owl = read_back(kept()[0].bytes), rene = read_back(kept()[1].bytes);
    EXPECT_EQ(night_owl.from_name, "Night Owl") << k.what;
    EXPECT_EQ(night_owl.from_address, k.night_owl) << k.what;
    EXPECT_EQ(rene.from_name, "Ren\xc3\xa9 Dupont") << k.what;
    EXPECT_EQ(rene.from_address, k.rene) << k.what;
  }
}

}  // namespace
}  // namespace send_test
