// SPDX-License-Identifier: Apache-2.0
// A USER_REC_LEN that does not fit USER.LST: found from the list itself
// before any mail goes by name, told, and never claimed of a board whose
// record length is right.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/user_list_shape.h"
#include "tests/ptk/board_fixture.h"
#include "tests/test_support.h"
#include "tools/board_maker.h"

namespace {

// Eleven users as a board has them, user 7 deleted (a blank record).
std::vector<board::User> eleven() {
  std::vector<board::User> list;
  const char* real[] = {"PAT OPERATOR", "ROBIN HOOD",   "JOHN SMITH", "MARY JONES", "ANN LEE", "BOB STONE",
                        "",             "CHRIS DOE",    "DANA FOX",   "EVE ADAMS",  "FRED GRAY"};
  for (int k = 1; k <= 11; ++k) {
    char alias[8];
    std::snprintf(alias, sizeof alias, "USER%02d", k);
    list.push_back({k == 7 ? "" : alias, real[k - 1]});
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

TEST(ListShape, WrongRecordLengthIsFoundWithTheLikelyOne) {
  for (const int actual : {512, 700, 1024, 2048}) {
    for (const int urlen : {512, 1024}) {
      const users::Shape s = shape_of(board::lived_in_user_lst(eleven(), static_cast<std::size_t>(actual)), urlen);
      const std::string what = std::to_string(actual) + "-byte records read as " + std::to_string(urlen);
      EXPECT_TRUE(s.read) << what;
      EXPECT_EQ(s.misfit, actual != urlen) << what << ": likely " << s.likely << ", " << s.at_configured.aliases
                                           << " of " << s.at_configured.sampled;
      if (actual != urlen) {
        EXPECT_EQ(s.likely, actual) << what;
      }
    }
  }
}

TEST(ListShape, RightRecordLengthNeverTrips) {
  std::vector<board::User> many;
  for (int k = 1; k <= 400; ++k) many.push_back({"HANDLE " + std::to_string(k), k % 5 == 0 ? "" : "REAL NAME " + std::to_string(k)});
  const std::vector<board::User> longest = {{std::string(30, 'A'), std::string(20, 'B')}, {std::string(30, 'C'), ""}};
  std::vector<board::User> half_blank = eleven();
  for (std::size_t k = 1; k < half_blank.size(); k += 2) half_blank[k] = {"", ""};
  struct Case {
    const char* what;
    std::vector<board::User> list;
  } cases[] = {
      {"the sysop alone", {{"SYSOP", "PAT OPERATOR"}}},
      {"two users", {{"SYSOP", "PAT OPERATOR"}, {"DARK STAR", "ROBIN HOOD"}}},
      {"eleven with a deleted one", eleven()},
      {"four hundred", many},
      {"names as long as they go", longest},
      {"every other user deleted", half_blank},
  };
  for (const Case& c : cases) {
    for (const int reclen : {512, 700, 1024, 2048}) {
      for (const bool lived_in : {true, false}) {
        const std::string lst = lived_in ? board::lived_in_user_lst(c.list, static_cast<std::size_t>(reclen))
                                         : board::user_lst(c.list, static_cast<std::size_t>(reclen));
        const users::Shape s = shape_of(lst, reclen);
        EXPECT_FALSE(s.misfit) << c.what << " at " << reclen << (lived_in ? ", lived in" : "") << ": likely "
                               << s.likely;
      }
    }
  }
}

// A board whose records hold a short text half way through each (a macro,
// say) still has records of its own length: what stands there has no
// real name after it, as a user's record start would.
TEST(ListShape, TextHalfWayThroughEachRecordIsNoUser) {
  std::string lst = board::lived_in_user_lst(eleven(), 1024);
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
  test::spit(dir_ / "DATA/USER.LST", board::lived_in_user_lst(eleven(), 512));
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
  for (const char* line : {"  record starts at 1024 bytes: 5 of the first 5 hold an alias and a real name as the "
                           "board writes them\r\n",
                           "  record starts at 512 bytes (its size is 12 whole records of them): 10 of the first 11 "
                           "do\r\n",
                           "  record 0 is empty, as the board keeps it\r\n",
                           "  warning: USER.LST does not look like records of 1024 bytes (it looks like records of "
                           "512): nothing is delivered by name until USER_REC_LEN in PTK.CFG is right.\r\n",
                           "1.MSG from Gateway to user04: stays: nothing goes by name while USER_REC_LEN does not "
                           "fit USER.LST\r\n"})
    EXPECT_NE(check.out.find(line), std::string::npos) << line << "\n" << check.out;

  // Mended, the same run delivers by name.
  config("10", "500", "NETMAIL\\", "DATA\\", "512");
  const test::Outcome mended = run();
  EXPECT_EQ(mended.status, 0) << mended.out;
  EXPECT_EQ(netmail(), std::vector<std::string>{});
  EXPECT_TRUE(test::same_bytes(delivered(), test::delivery(3) + test::delivery(4) + test::delivery(4)));
}

}  // namespace
