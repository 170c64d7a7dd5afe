// SPDX-License-Identifier: Apache-2.0
// A USER_REC_LEN that does not fit USER.LST, where the board keeps neither
// CONFIG.DAT nor NAMES.LST: found from the list itself before any mail goes
// by name, told, and never claimed of a board whose record length is right,
// nor where the list leaves it open.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "common/user_list_shape.h"
#include "tests/ptk/board_fixture.h"
#include "tests/test_support.h"
#include "tests/wwiv/wwiv_board.h"

namespace {

using wwiv_board::User;

// Eleven users as a board has them, user 7 deleted (a blank record), each
// with a macro.
std::vector<User> eleven() {
  std::mt19937 random(11);
  std::vector<User> list;
  const char* real[] = {"PAT OPERATOR", "ROBIN HOOD", "JOHN SMITH", "MARY JONES", "ANN LEE",  "BOB STONE",
                        "",             "CHRIS DOE",  "DANA FOX",   "EVE ADAMS",  "FRED GRAY"};
  for (int k = 1; k <= 11; ++k) {
    User u = wwiv_board::typical_user(k, random);
    char alias[8];
    std::snprintf(alias, sizeof alias, "USER%02d", k);
    u.name = alias;
    u.realname = real[k - 1];
    u.email = "user" + std::to_string(k) + ".of.the.board@example.com";
    u.macros[0] = "Hello from " + u.name + ", see you on the board!";
    if (k == 7) u.gone = User::Gone::blank;
    list.push_back(u);
  }
  return list;
}

users::Shape shape_of(const std::string& lst, int urlen) {
  test::TempDir dir;
  test::spit(dir / "USER.LST", lst);
  cfg::Config c;
  std::snprintf(c.data_dir, sizeof c.data_dir, "%s/", dir.path.c_str());
  c.USER_REC_LEN = static_cast<std::int16_t>(urlen);
  c.MAXUSERS = 500;
  return users::look_at_list(c);
}

// Where the list shows its length, a wrong one is found with it.  Where
// it leaves the length open, nothing is claimed: the empty second half of
// every 2,048-byte record is what a deleted user's blank record between
// records of 1,024 would be, so 2,048 is never shown beyond doubt.
TEST(ListShape, WrongRecordLengthIsFoundWithTheLikelyOne) {
  struct Case {
    int actual, urlen;
    bool told;
  } cases[] = {
      {512, 1024, true},  {700, 512, true},   {700, 1024, true},  {1024, 512, true},
      {2048, 512, false}, {2048, 1024, false}, {512, 512, false}, {700, 700, false},
      {1024, 1024, false}, {2048, 2048, false},
  };
  for (const Case& k : cases) {
    const users::Shape s = shape_of(wwiv_board::user_lst(eleven(), static_cast<std::size_t>(k.actual)), k.urlen);
    const std::string what = std::to_string(k.actual) + "-byte records read as " + std::to_string(k.urlen);
    EXPECT_TRUE(s.read) << what;
    EXPECT_EQ(s.misfit, k.told) << what << ": likely " << s.likely << ", " << s.at_configured.aliases << " of "
                                << s.at_configured.sampled;
    if (k.told) {
      EXPECT_EQ(s.likely, k.actual) << what;
    }
  }
}

TEST(ListShape, RightRecordLengthNeverTrips) {
  std::mt19937 random(400);
  std::vector<User> many;
  for (int k = 1; k <= 400; ++k) {
    many.push_back(wwiv_board::typical_user(k, random));
    if (k % 5 == 0) many.back().realname.clear();
  }
  std::vector<User> longest = {wwiv_board::typical_user(1, random), wwiv_board::typical_user(2, random)};
  longest[0].name = std::string(30, 'A');
  longest[0].realname = std::string(20, 'B');
  longest[1].name = std::string(30, 'C');
  longest[1].realname.clear();
  std::vector<User> half_blank = eleven();
  for (std::size_t k = 1; k < half_blank.size(); k += 2) half_blank[k].gone = User::Gone::blank;
  std::vector<User> half_cleared = many;
  for (std::size_t k = 1; k < half_cleared.size(); k += 2) half_cleared[k].gone = User::Gone::alias_cleared;
  // Only the alias and the real name filled in, the rest of each record as
  // a new user leaves it.
  std::vector<User> bare;
  for (int k = 1; k <= 40; ++k) {
    User u;
    u.name = "HANDLE " + std::to_string(k);
    u.realname = "REAL NAME " + std::to_string(k);
    bare.push_back(u);
  }
  struct Case {
    const char* what;
    std::vector<User> list;
  } cases[] = {
      {"the sysop alone", {many[0]}},
      {"two users", {many[0], many[1]}},
      {"eleven with a deleted one", eleven()},
      {"four hundred", many},
      {"names as long as they go", longest},
      {"every other user blank", half_blank},
      {"every other alias cleared", half_cleared},
      {"only names", bare},
  };
  for (const Case& c : cases) {
    for (const int reclen : {512, 700, 1024, 2048}) {
      const users::Shape s = shape_of(wwiv_board::user_lst(c.list, static_cast<std::size_t>(reclen)), reclen);
      EXPECT_FALSE(s.misfit) << c.what << " at " << reclen << ": likely " << s.likely;
    }
  }
}

// A board whose records hold a short text half way through each (a macro,
// say) still has records of its own length: what stands there has no
// real name after it, as a user's record start would.
TEST(ListShape, TextHalfWayThroughEachRecordIsNoUser) {
  std::string lst = wwiv_board::user_lst(eleven(), 1024);
  for (std::size_t at = 1024 + 512; at + 52 < lst.size(); at += 1024) lst.replace(at, 12, "Hello there!");
  const users::Shape s = shape_of(lst, 1024);
  EXPECT_FALSE(s.misfit) << "likely " << s.likely;
}

TEST(ListShape, NoListOrAnOddOneShowsNothing) {
  EXPECT_FALSE(shape_of("", 1024).misfit);
  EXPECT_FALSE(shape_of(std::string(5000, '\0'), 1024).misfit);
  EXPECT_FALSE(shape_of(std::string(7001, 'x'), 1024).misfit);  // no length fits its size
  test::TempDir dir;
  cfg::Config c;
  std::snprintf(c.data_dir, sizeof c.data_dir, "%s/", dir.path.c_str());
  c.USER_REC_LEN = 1024;
  c.MAXUSERS = 500;
  EXPECT_FALSE(users::look_at_list(c).read);  // no USER.LST: the lookup tells that
}

using test::Board;

// The board of 512-byte records with the stock 1024 in PTK.CFG: the mail
// for user04 would have gone to user 2.
TEST_F(Board, RunWithWrongRecordLengthDeliversByNumberOnly) {
  config("10", "500", "NETMAIL\\", "DATA\\", "1024");
  test::spit(dir_ / "DATA/USER.LST", wwiv_board::user_lst(eleven(), 512));
  msg(1, "user04");
  msg(2, "3");
  msg(3, "mary.jones");
  const test::Outcome o = run();
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(test::show(o.out),
            test::show("\r\n\rUSER.LST does not look like records of 1024 bytes (it looks like records of 512): "
                       "nothing is delivered by name until USER_REC_LEN in PTK.CFG is right.\r\n\r"));
  EXPECT_EQ(netmail(), (std::vector<std::string>{"1.MSG", "3.MSG"}));
  EXPECT_TRUE(test::same_bytes(delivered(), test::delivery(3)));

  const test::Outcome check = run({"--check"});
  for (const char* line : {"CONFIG.DAT: none in the board directory\r\n",
                           "USER.LST's shape (neither CONFIG.DAT nor NAMES.LST shows the record length):\r\n",
                           "  record starts at 1024 bytes: 5 of the first 5 hold a user as the board writes one, 0 "
                           "no alias\r\n",
                           "  record starts at 512 bytes (its size is 12 of them): 10 of the first 11 hold a user as "
                           "the board writes one, 1 no alias\r\n",
                           "  record 0 is empty, as the board keeps it\r\n",
                           "  warning: USER.LST does not look like records of 1024 bytes (it looks like records of "
                           "512): nothing is delivered by name until USER_REC_LEN in PTK.CFG is right.\r\n",
                           "1.MSG from Gateway to user04: stays: nothing goes by name while USER_REC_LEN does not "
                           "fit USER.LST\r\n",
                           "\r\nA run would deliver nothing by name until USER_REC_LEN in PTK.CFG is right: 0 "
                           "message(s) delivered, 2 left in place.\r\n"})
    EXPECT_NE(check.out.find(line), std::string::npos) << line << "\n" << check.out;
  EXPECT_EQ(check.status, 1);

  // Mended, the same run delivers by name.
  config("10", "500", "NETMAIL\\", "DATA\\", "512");
  const test::Outcome mended = run();
  EXPECT_EQ(mended.status, 0) << mended.out;
  EXPECT_EQ(netmail(), std::vector<std::string>{});
  EXPECT_TRUE(test::same_bytes(delivered(), test::delivery(3) + test::delivery(4) + test::delivery(4)));
}

}  // namespace
