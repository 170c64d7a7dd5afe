// SPDX-License-Identifier: Apache-2.0
// Finding the addressee in USER.LST: by number, alias or real name.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos_path.h"
#include "platform/sequential_reader.h"
#include "ptk/user_ok.h"
#include "tests/test_support.h"
#include "tools/board_maker.h"

namespace {

class UserOkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dos::forget_listings();
    // Read as PTK reads a big list: through the mapping on Linux, so that a
    // list cut short under the search is caught by the guard; in blocks on
    // Windows, where a mapped list could not be cut by the board.
#ifdef _WIN32
    ASSERT_TRUE(dos::guard_mappings());
#else
    ASSERT_TRUE(dos::guard_mappings(dos::Mapping::always));
#endif
    std::snprintf(cfg_.data_dir, sizeof cfg_.data_dir, "%s/", dir_.path.c_str());
    cfg_.MAXUSERS = 500;
    cfg_.USER_REC_LEN = 1024;
  }
  void users(const std::vector<board::User>& list, std::size_t reclen = 1024) {
    test::spit(dir_ / "USER.LST", board::user_lst(list, reclen));
  }
  ptk::Lookup look(const std::string& addressee) {
    users::Watch quiet;
    return ptk::user_ok(cfg_, addressee.c_str(), true, quiet);
  }
  std::int16_t find(const std::string& addressee) { return look(addressee).unum; }
  test::TempDir dir_;
  cfg::Config cfg_;
};

TEST_F(UserOkTest, NumbersAreTakenWithoutTheList) {
  struct Case {
    const char* addressee;
    int user;
  } cases[] = {
      {"12", 12}, {"12 John Smith", 12}, {"  \t12", 12}, {"+7", 7}, {"-3", -3},
      {"65537", 1}, {"700", 700}, {"65535", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(find(c.addressee), c.user) << c.addressee;  // no USER.LST at all
}

TEST_F(UserOkTest, NamesMatchAliasOrRealNameWithoutCase) {
  users({{"SYSOP", "PAT OPERATOR"},
         {"DARK STAR", "ROBIN HOOD"},
         {"J.DOE", "JANE DOE"},
         {"Caf\x82", "\x90MILE"},
         {"", "NO ALIAS"},
         {"TWIN", "FIRST TWIN"},
         {"TWIN", "SECOND TWIN"},
         {"", "JOHN SMITH"}});
  struct Case {
    const char* addressee;
    int user;
  } cases[] = {
      {"sysop", 1},           {"Dark.Star", 2},  {"robin hood", 2},  {"ROBIN HOOD", 2},
      {"j.doe", 0},           // a dot in the alias can never match: the addressee's dots are blanks
      {"jane.doe", 3},        {"caf\x82", 4},    {"CAF\x82", 4},     {"caf\x83", 0},
      {"\x90mile", 4},        {"\x82mile", 0},   // only A to Z have a case
      {"", 5},                // the first empty alias
      {"twin", 6},            // the lower number wins
      {"john.smith", 8},      {"john smith ", 0}, {"john", 0},       {"65536", 0},
      {"0", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(find(c.addressee), c.user) << test::show(c.addressee);
}

TEST_F(UserOkTest, SearchStopsBeforeMaxUsersAndAtTheEndOfTheList) {
  std::vector<board::User> list(5, {"SOMEONE", "ELSE"});
  list[4] = {"LAST", "USER FIVE"};
  users(list);
  EXPECT_EQ(find("last"), 5);
  cfg_.MAXUSERS = 5;  // users 1 to 4 only
  EXPECT_EQ(find("last"), 0);
  cfg_.MAXUSERS = 2;
  list[0] = {"FIRST", ""};
  list[1] = {"SECOND", ""};
  users(list);
  EXPECT_EQ(find("first"), 1);
  EXPECT_EQ(find("second"), 0);

  // A list that ends inside the userrec of user 3: user 3 is incomplete.
  cfg_.MAXUSERS = 500;
  std::string lst = board::user_lst({{"ONE", ""}, {"TWO", ""}, {"THREE", "R"}}, 1024);
  lst.resize(3 * 1024 + 51);
  test::spit(dir_ / "USER.LST", lst);
  EXPECT_EQ(find("two"), 2);
  EXPECT_EQ(find("three"), 0);
  test::spit(dir_ / "USER.LST", lst.substr(0, 1024 + 51));  // too short for user 1
  EXPECT_EQ(find("one"), 0);
  test::spit(dir_ / "USER.LST", "");
  EXPECT_EQ(find("one"), 0);
}

TEST_F(UserOkTest, RecordLengthPlacesEachUserrec) {
  for (std::size_t reclen : {512, 1024, 60, 52}) {
    cfg_.USER_REC_LEN = static_cast<std::int16_t>(reclen);
    users({{"A", "AA"}, {"B", "BB"}, {"C", "CC"}}, reclen);
    EXPECT_EQ(find("c"), 3) << reclen;
    EXPECT_EQ(find("bb"), 2) << reclen;
  }
  // Records of 40 bytes: user 3's userrec is the 52 bytes at 120, reaching
  // into user 4's record, where its real name lies.
  cfg_.USER_REC_LEN = 40;
  std::string lst(40 * 6, '\0');
  lst.replace(120, 6, "ALIAS3");
  lst.replace(151, 5, "REAL3");  // 120 + 31
  test::spit(dir_ / "USER.LST", lst);
  EXPECT_EQ(find("alias3"), 3);
  EXPECT_EQ(find("real3"), 3);
}

TEST_F(UserOkTest, FieldsWithoutNulTakeTheirWholeWidth) {
  std::string lst(2048, '\0');
  lst.replace(1024, 31, std::string(31, 'A'));
  lst.replace(1024 + 31, 21, std::string(21, 'R'));
  test::spit(dir_ / "USER.LST", lst);
  EXPECT_EQ(find(std::string(31, 'a')), 1);
  EXPECT_EQ(find(std::string(21, 'r')), 1);
  EXPECT_EQ(find(std::string(30, 'a')), 0);
}

TEST_F(UserOkTest, UsersAbove255AreFoundAndUserListIsReadAnewEachTime) {
  std::vector<board::User> list(300, {"X", "Y"});
  list[256 - 1] = {"HIGH", "USER"};
  users(list, 60);
  cfg_.USER_REC_LEN = 60;
  EXPECT_EQ(find("high"), 256);
  list[256 - 1] = {"MOVED", "USER"};
  users(list, 60);
  EXPECT_EQ(find("high"), 0);
  EXPECT_EQ(find("moved"), 256);
}

TEST_F(UserOkTest, ListShortenedOrReplacedDuringTheSearchIsNeverMisread) {
  // The board rewrites USER.LST while lookups run: cut short inside a page
  // (the rest of that page reads as zeros, which an empty addressee would
  // match), then the whole list written back, then a copy renamed over it.
  constexpr int kUsers = 3000;
  std::vector<board::User> list;
  for (int k = 1; k <= kUsers; ++k) list.push_back({"USER " + std::to_string(k), "REAL " + std::to_string(k)});
  list.back() = {"LAST", "ONE"};
  const std::string whole = board::user_lst(list, 1024);
  const std::string path = dir_ / "USER.LST";
  test::spit(path, whole);
  cfg_.MAXUSERS = 32767;

  std::atomic<bool> stop{false};
  std::atomic<int> rounds{0};
  std::string board_failed;  // the board's rewrite must never be refused by a lookup
  std::thread board_side([&] {
    for (int round = 0; !stop; ++round, ++rounds) {
      const long cut = (round % 7 + 1) * 400 * 1024 + 700;  // inside a record, past its userrec
      std::error_code ec;
      std::filesystem::resize_file(path, static_cast<std::uintmax_t>(cut), ec);
      if (ec) {
        board_failed = "cut: " + ec.message();
        return;
      }
      std::this_thread::yield();
      if (round % 2 == 0) {
        test::spit(path, whole);
      } else {
        test::spit(dir_ / "USER.NEW", whole);
        std::filesystem::rename(dir_ / "USER.NEW", path, ec);  // over the old list, on every host
#ifdef _WIN32
        // Windows refuses a rename over a file that anyone has open, however
        // it is shared: the board's rename waits for a lookup to end.
        while (ec == std::errc::permission_denied && !stop) {
          std::this_thread::yield();
          std::filesystem::rename(dir_ / "USER.NEW", path, ec);
        }
        if (ec && stop) return;
#endif
        if (ec) {
          board_failed = "rename: " + ec.message();
          return;
        }
      }
      std::this_thread::sleep_for(std::chrono::microseconds(50));  // whole for a while: lookups map it so
    }
  });
  struct Case {
    const char* addressee;
    int user;  // or 0, when the list was short at the time
  } cases[] = {{"last", kUsers}, {"", 0}, {"real.1999", 1999}, {"", 0}, {"user 2801", 2801}, {"", 0}};
  int found = 0;
  for (int i = 0; i < 6000; ++i) {
    const Case& c = cases[i % 6];
    const int got = find(c.addressee);
    ASSERT_TRUE(got == c.user || got == 0) << "\"" << c.addressee << "\" gave " << got;
    found += got != 0;
  }
  stop = true;
  board_side.join();
  EXPECT_EQ(board_failed, "");
  EXPECT_GT(rounds, 0);
  EXPECT_GT(found, 0);  // the whole list was there some of the time
}

TEST_F(UserOkTest, MissingListAndDataDirWithoutBackslash) {
  // A list that cannot be opened finds nobody, and says so apart from a
  // list that has nobody of that name.
  ptk::Lookup missing = look("someone");
  EXPECT_EQ(missing.unum, 0);
  EXPECT_EQ(missing.list, ptk::Lookup::List::not_opened);
  EXPECT_TRUE(dos::absent(missing.failure)) << missing.failure.reason();
  EXPECT_EQ(look("7").list, ptk::Lookup::List::searched);  // a number needs no list
  users({{"SOMEONE", ""}});
  EXPECT_EQ(find("someone"), 1);
  const ptk::Lookup nobody = look("no one");
  EXPECT_EQ(nobody.unum, 0);
  EXPECT_EQ(nobody.list, ptk::Lookup::List::searched);
  cfg_.data_dir[std::strlen(cfg_.data_dir) - 1] = '\0';  // .../dirUSER.LST
  missing = look("someone");
  EXPECT_EQ(missing.unum, 0);
  EXPECT_EQ(missing.list, ptk::Lookup::List::not_opened);
}

}  // namespace
