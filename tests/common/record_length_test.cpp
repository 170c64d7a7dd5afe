// SPDX-License-Identifier: Apache-2.0
// Whether USER_REC_LEN is the board's record length, from the board's own
// files: CONFIG.DAT, NAMES.LST and, without them, the shape of USER.LST.
// The boards are written as WWIV writes them (tests/wwiv), with deleted
// users of every kind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/board_config.h"
#include "common/names_list.h"
#include "common/record_length.h"
#include "common/user_list.h"
#include "platform/dos_path.h"
#include "tests/test_support.h"
#include "tests/wwiv/wwiv_board.h"

namespace {

using wwiv_board::User;

// A board of `count` users as typical_user makes them; with `deleted` the
// share of users deleted, each in one of the board's three ways.
std::vector<User> board_of(int count, std::mt19937& random, double deleted = 0.0) {
  std::vector<User> list;
  for (int k = 1; k <= count; ++k) {
    User u = wwiv_board::typical_user(k, random);
    if (std::bernoulli_distribution(deleted)(random))
      u.gone = static_cast<User::Gone>(std::uniform_int_distribution<int>(1, 3)(random));
    list.push_back(u);
  }
  return list;
}

// The files a board keeps in the board directory, B:\WWIV\ (the current
// directory, with DATA\ beside CONFIG.DAT), and the PTK.CFG values read
// against them.  (Drive B:, since on Windows the host's own paths are on C:.)
class BoardFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_ / "b/WWIV/DATA");
    std::filesystem::current_path(board_);
    dos::forget_listings();
    std::snprintf(c_.data_dir, sizeof c_.data_dir, "DATA\\");
    c_.MAXUSERS = 500;
  }
  void TearDown() override {
    std::filesystem::current_path(back_);
    dos::map_drive('B', "");
    dos::map_drive('W', "");
    dos::forget_listings();
  }
  struct Files {
    std::size_t reclen;
    bool config;
    bool names;
    std::string datadir = "B:\\WWIV\\DATA\\";  // CONFIG.DAT's, through the mapping of drive B:
  };
  void put(const std::vector<User>& list, const Files& f) {
    dos::forget_listings();
    dos::map_drive('B', dir_ / "b");
    dos::map_drive('W', board_);
    test::spit(board_ + "/DATA/USER.LST", wwiv_board::user_lst(list, f.reclen));
    std::remove((board_ + "/CONFIG.DAT").c_str());
    std::remove((board_ + "/DATA/NAMES.LST").c_str());
    if (f.config)
      test::spit(board_ + "/CONFIG.DAT",
                 wwiv_board::config_dat(f.datadir, static_cast<int>(f.reclen), static_cast<int>(list.size()) + 1));
    if (f.names) test::spit(board_ + "/DATA/NAMES.LST", wwiv_board::names_lst(list));
  }
  users::RecordLength weigh(int urlen) {
    c_.USER_REC_LEN = static_cast<std::int16_t>(urlen);
    dos::forget_listings();
    return users::weigh_record_length(c_);
  }
  test::TempDir dir_;
  const std::string board_ = dir_ / "b/WWIV";
  const std::filesystem::path back_ = std::filesystem::current_path();
  cfg::Config c_;
};

using Wrong = users::RecordLength::Wrong;

TEST_F(BoardFiles, ConfigDat_FieldsAndTheProofOfItsLayout) {
  std::mt19937 random(25);
  const std::vector<User> list = board_of(5, random);
  const std::string here = board_;
  struct Case {
    const char* what;
    std::string datadir;  // CONFIG.DAT's
    int userreclen;
    bool proven;
  } cases[] = {
      {"the same text", "DATA\\", 1024, true},
      {"in other case, with slashes and no separator at the end", "data/", 1024, true},
      {"through the mapping of its drive", "W:\\DATA\\", 1024, true},
      {"the host's own path", here + "/DATA/", 1024, true},
      {"another directory", "B:\\OTHER\\DATA\\", 1024, false},
      {"a drive nothing maps", "Q:\\DATA\\", 1024, false},
      {"a record shorter than a userrec", "DATA\\", 51, false},
      {"a record of a userrec exactly", "DATA\\", 52, true},
  };
  for (const Case& k : cases) {
    put(list, {1024, false, false});
    test::spit(board_ + "/CONFIG.DAT", wwiv_board::config_dat(k.datadir, k.userreclen, 321));
    c_.USER_REC_LEN = 1024;
    dos::forget_listings();
    const board_config::ConfigDat d = board_config::read_config_dat(c_);
    EXPECT_TRUE(d.there && d.failure.ok() && d.long_enough) << k.what;
    EXPECT_EQ(d.datadir, k.datadir) << k.what;
    EXPECT_EQ(d.userreclen, k.userreclen) << k.what;
    EXPECT_EQ(d.maxusers, 321) << k.what;
    EXPECT_EQ(d.proven, k.proven) << k.what;
  }

  // A file too short to hold the record length, and one whose data
  // directory has no end, prove nothing; no file is no CONFIG.DAT.
  std::string dat = wwiv_board::config_dat("DATA\\", 1024, 500);
  test::spit(board_ + "/CONFIG.DAT", dat.substr(0, board_config::kUserRecLenOffset + 1));
  dos::forget_listings();
  EXPECT_FALSE(board_config::read_config_dat(c_).long_enough);
  dat.replace(board_config::kDataDirOffset, board_config::kDataDirLen, std::string(board_config::kDataDirLen, 'D'));
  test::spit(board_ + "/CONFIG.DAT", dat);
  dos::forget_listings();
  EXPECT_FALSE(board_config::read_config_dat(c_).proven);
  std::remove((board_ + "/CONFIG.DAT").c_str());
  dos::forget_listings();
  EXPECT_FALSE(board_config::read_config_dat(c_).there);
}

// Every listed user is given its own number, at once or by the search
// through every smalrec; a deleted one is given none; and an index in
// another order than the board's still gives the number.
TEST_F(BoardFiles, NamesList_GivesEachUserItsNumber) {
  std::mt19937 random(2525);
  std::vector<User> list = board_of(300, random, 0.2);
  put(list, {1024, false, true});
  std::string shuffled = wwiv_board::names_lst(list);
  for (const bool in_order : {true, false}) {
    if (!in_order) {
      // Reversed: the binary search misses, the search through all finds.
      std::string reversed;
      for (std::size_t at = shuffled.size(); at >= users::kSmalrecSize; at -= users::kSmalrecSize)
        reversed += shuffled.substr(at - users::kSmalrecSize, users::kSmalrecSize);
      test::spit(board_ + "/DATA/NAMES.LST", reversed);
    }
    dos::forget_listings();
    const auto opened = users::NamesList::open(c_);
    ASSERT_TRUE(opened && *opened);
    for (std::size_t k = 0; k < list.size(); ++k) {
      const auto unum = static_cast<std::uint16_t>(k + 1);
      std::string alias = list[k].name;
      for (char& ch : alias) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));  // any case
      const auto given = (*opened)->gives(alias, unum);
      ASSERT_TRUE(given);
      const bool listed = list[k].gone == User::Gone::no;
      EXPECT_EQ(given->gives, listed ? users::NamesList::Gives::that_number : users::NamesList::Gives::none)
          << alias << (in_order ? "" : ", in another order");
      if (listed) {
        const auto other = (*opened)->gives(alias, static_cast<std::uint16_t>(unum + 1));
        ASSERT_TRUE(other);
        EXPECT_EQ(other->gives, users::NamesList::Gives::another) << alias;
        EXPECT_EQ(other->number, unum) << alias;
      }
    }
  }
}

// The record length from each source, for boards of a few users and of
// many, records of the lengths boards have, read right and wrong.
TEST_F(BoardFiles, Weigh_TableOfBoards) {
  std::mt19937 random(250);
  struct Board {
    const char* what;
    std::vector<User> list;
  };
  std::vector<Board> boards = {{"the sysop alone", board_of(1, random)},
                               {"seven users", board_of(7, random)},
                               {"forty users, a fifth deleted", board_of(40, random, 0.2)},
                               {"a thousand users", board_of(1000, random, 0.05)}};
  // 512-byte records of 7 users with user 7 blank and user 3's alias
  // cleared, and 1024-byte ones of 5 with 3 and 5 blank: lists too sparse
  // for their shape to show anything.
  boards.push_back({"seven users, two deleted", board_of(7, random)});
  boards.back().list[6].gone = User::Gone::blank;
  boards.back().list[2].gone = User::Gone::alias_cleared;
  boards.push_back({"five users, two deleted", board_of(5, random)});
  boards.back().list[2].gone = User::Gone::blank;
  boards.back().list[4].gone = User::Gone::blank;

  for (const Board& b : boards) {
    for (const std::size_t reclen : {512, 700, 1024, 2048}) {
      for (const int urlen : {512, 700, 1024, 2048}) {
        for (const bool config : {false, true}) {
          for (const bool names : {false, true}) {
            put(b.list, {reclen, config, names});
            const users::RecordLength r = weigh(urlen);
            const std::string what = std::string(b.what) + ", records of " + std::to_string(reclen) + " read at " +
                                     std::to_string(urlen) + (config ? ", CONFIG.DAT" : "") +
                                     (names ? ", NAMES.LST" : "");
            const bool right = static_cast<int>(reclen) == urlen;
            if (config) {
              EXPECT_EQ(r.wrong, right ? Wrong::no : Wrong::by_config) << what;
            } else if (names) {
              EXPECT_EQ(r.wrong, right ? Wrong::no : Wrong::by_names) << what;
              EXPECT_EQ(r.names.found, right ? r.names.checked : 0) << what;
            } else {
              EXPECT_TRUE(r.shape_weighed) << what;
              if (right) {
                EXPECT_EQ(r.wrong, Wrong::no) << what << ": looks like " << r.shape.likely;
              }
              if (r.wrong == Wrong::by_shape) {
                EXPECT_EQ(r.shape.likely, static_cast<int>(reclen)) << what;
              }
              // A list of forty users or more, all but a few of them there,
              // shows a length that is not a multiple of its own; but the
              // empty second half of every 2,048-byte record leaves 1,024
              // as likely.
              if (b.list.size() >= 40 && !right && reclen % urlen != 0 && reclen != 2048) {
                EXPECT_EQ(r.wrong, Wrong::by_shape) << what;
              }
            }
            EXPECT_EQ(r.shape_weighed, !config && !names) << what;
          }
        }
      }
    }
  }
}

// A CONFIG.DAT that does not prove its layout is no evidence, and the
// list's own shape is looked at as without it.
TEST_F(BoardFiles, Weigh_ConfigDatOfAnotherLayoutIsIgnored) {
  std::mt19937 random(2500);
  const std::vector<User> list = board_of(40, random);
  put(list, {1024, true, false, "D:\\ELSEWHERE\\DATA\\"});
  test::spit(board_ + "/CONFIG.DAT", wwiv_board::config_dat("D:\\ELSEWHERE\\DATA\\", 512, 10));
  users::RecordLength r = weigh(1024);
  EXPECT_FALSE(r.config.proven);
  EXPECT_EQ(r.wrong, Wrong::no);
  EXPECT_FALSE(r.maxusers_below);
  EXPECT_TRUE(r.shape_weighed);

  // Its own layout, and a MAXUSERS below it: told, but no wrong length.
  put(list, {1024, true, false});
  test::spit(board_ + "/CONFIG.DAT", wwiv_board::config_dat("B:\\WWIV\\DATA\\", 1024, 600));
  r = weigh(1024);
  EXPECT_TRUE(r.config.proven);
  EXPECT_EQ(r.wrong, Wrong::no);
  EXPECT_TRUE(r.maxusers_below);
}

// Many random boards of 1 to 1,000 users with deleted users of every kind:
// a board set up right is never called wrong, and where it keeps
// NAMES.LST a name is delivered only to the user it names, never to a
// deleted one; where CONFIG.DAT or NAMES.LST is there, a wrong length is
// always told; and the shape, where it calls a length wrong, names the
// right one.  A fixed seed, so that a failure comes back; PTK_BOARD_SEED
// tries others.
TEST_F(BoardFiles, Weigh_RandomBoards) {
  const char* given = std::getenv("PTK_BOARD_SEED");
  const unsigned seed = given != nullptr ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : 25;
  std::mt19937 random(seed);
  const std::vector<int> lengths = {512, 700, 1024, 2048};
  int told_by_shape = 0;
  for (int round = 0; round < 250; ++round) {
    const int count = static_cast<int>(std::exp(std::uniform_real_distribution<double>(0.0, std::log(1000.0))(random)));
    const double deleted = std::uniform_real_distribution<double>(0.0, 0.5)(random);
    const std::vector<User> list = board_of(count, random, deleted);
    const int reclen = lengths[std::uniform_int_distribution<std::size_t>(0, 3)(random)];
    const int files = std::uniform_int_distribution<int>(0, 3)(random);
    const bool config = (files & 1) != 0, names = (files & 2) != 0;
    put(list, {static_cast<std::size_t>(reclen), config, names});
    const std::string what = "seed " + std::to_string(seed) + " round " + std::to_string(round) + ": " +
                             std::to_string(count) + " users, records of " + std::to_string(reclen) +
                             (config ? ", CONFIG.DAT" : "") + (names ? ", NAMES.LST" : "");
    bool listed = false;
    for (const User& u : list) listed = listed || u.gone == User::Gone::no;
    for (const int urlen : {reclen, lengths[std::uniform_int_distribution<std::size_t>(0, 3)(random)],
                            std::uniform_int_distribution<int>(52, 4096)(random)}) {
      const users::RecordLength r = weigh(urlen);
      if (urlen != reclen) {
        if (config || (names && listed)) {
          ASSERT_NE(r.wrong, Wrong::no) << what << " read at " << urlen;
        }
        if (r.wrong == Wrong::by_shape) {
          ++told_by_shape;
          ASSERT_EQ(r.shape.likely, reclen) << what << " read at " << urlen;
        }
        continue;
      }
      ASSERT_EQ(r.wrong, Wrong::no) << what << " read right: " << users::wrong_text(r);
      if (!names) continue;
      users::Watch quiet;
      for (std::size_t k = 0; k < list.size(); k += 5) {
        const dos::Result<std::int16_t> found = users::find_user(c_, list[k].name.c_str(), quiet);
        ASSERT_TRUE(found) << what;
        if (*found == 0) continue;
        const dos::Result<users::Vouched> v = users::vouch_for(c_, *found);
        ASSERT_TRUE(v) << what;
        EXPECT_EQ(*found, static_cast<int>(k + 1)) << what << ": " << list[k].name;
        EXPECT_EQ(v->vouches(), list[k].gone == User::Gone::no) << what << ": " << list[k].name;
      }
    }
  }
  EXPECT_GT(told_by_shape, 0) << "seed " << seed << ": the shape never told a wrong length";
}

}  // namespace
