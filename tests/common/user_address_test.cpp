// SPDX-License-Identifier: Apache-2.0
// The address rule both mail programs follow: a board user's name folded
// to plain ASCII letters, its blanks as dots; the local part a name makes,
// and the users a local part names, two of them when their names fold
// alike.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "common/user_address.h"
#include "platform/charset.h"
#include "tests/test_support.h"
#include "tools/board_maker.h"

namespace {

// Every letter of code page 437 outside ASCII that has a plain Latin form,
// by the character it is, and the plain letters it folds to.  The other
// bytes from 0x80 (signs, box drawing, the Greek letters but ß) stay as
// they are.
const std::map<std::string, std::string> kLetters = {
    {"Ç", "c"}, {"ü", "u"}, {"é", "e"}, {"â", "a"}, {"ä", "a"},  {"à", "a"},  {"å", "a"}, {"ç", "c"},
    {"ê", "e"}, {"ë", "e"}, {"è", "e"}, {"ï", "i"}, {"î", "i"},  {"ì", "i"},  {"Ä", "a"}, {"Å", "a"},
    {"É", "e"}, {"æ", "ae"}, {"Æ", "ae"}, {"ô", "o"}, {"ö", "o"}, {"ò", "o"}, {"û", "u"}, {"ù", "u"},
    {"ÿ", "y"}, {"Ö", "o"}, {"Ü", "u"}, {"ƒ", "f"}, {"á", "a"},  {"í", "i"},  {"ó", "o"}, {"ú", "u"},
    {"ñ", "n"}, {"Ñ", "n"}, {"ª", "a"}, {"º", "o"}, {"ß", "ss"},
};

// Each of the 256 bytes, told apart by the character the host's CP437
// table says it is, so that a letter at the wrong place in the rule's own
// table shows.
TEST(UserAddress, Folded_EveryByteOfCodePage437) {
  std::size_t letters_found = 0;
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const dos::Result<std::string> character = dos::cp437_to_utf8(byte);
    ASSERT_TRUE(character) << "the host has no CP437 table: " << character.status().reason();
    std::string expected = byte;
    if (b >= 'A' && b <= 'Z') expected = std::string(1, static_cast<char>(b - 'A' + 'a'));
    if (const auto letter = kLetters.find(*character); letter != kLetters.end()) {
      expected = letter->second;
      ++letters_found;
    }
    char shown[8];
    std::snprintf(shown, sizeof shown, "0x%02X", b);
    EXPECT_EQ(users::folded(byte), expected) << shown << " " << *character;
  }
  EXPECT_EQ(letters_found, kLetters.size()) << "a letter of the table above is no byte of CP437";
  EXPECT_EQ(users::folded("Ren\x82 D\x9Aring STRA\xE1" "E \x92ON"), "rene during strasse aeon");
}

TEST(UserAddress, LocalPartOf_NameAsAnAddress) {
  struct Case {
    std::string name;
    std::string local;  // empty: none
  } cases[] = {
      {"NIGHT OWL", "night.owl"},
      {"REN\x90 DUPONT", "rene.dupont"},
      {"Ren\x82 Dupont", "rene.dupont"},
      {"STRA\xE1" "E", "strasse"},
      {"\x8ERGER", "arger"},
      {"DARK_STAR", "dark_star"},
      {"O'BRIEN", "o'brien"},
      {"A+B", ""},              // '+' begins a detail
      {"J.R. EWING", ""},       // a dot and a blank make two dots in a row
      {" LEADING", ""},
      {"TRAILING ", ""},
      {"TWO  BLANKS", ""},
      {"\xE4IGMA", ""},         // Σ has no plain letter
      {"BOX \xC4\xC4", ""},
      {"(SYSOP)", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(users::local_part_of(c.name), c.local) << test::show(c.name);
}

class UsersNamed : public ::testing::Test {
 protected:
  void SetUp() override {
    std::snprintf(cfg_.data_dir, sizeof cfg_.data_dir, "%s/", dir_.path.c_str());
    cfg_.MAXUSERS = 500;
    cfg_.USER_REC_LEN = 1024;
    test::spit(dir_ / "USER.LST", board::user_lst({{"SYSOP", "John Smith"},
                                                   {"REN\x90 DUPONT", "Ren\x82 Dupont"},
                                                   {"JOS\x90", "Jose Alvarez"},
                                                   {"JOSE", "Joe Bloggs"},
                                                   {"DARK_STAR", "Mary Jones"},
                                                   {"J.R.", "Jr Ewing"},
                                                   {"STRA\xE1" "E", "Kim Lee"}},
                                                  1024));
  }
  test::TempDir dir_;
  cfg::Config cfg_;
};

TEST_F(UsersNamed, ByAliasOrRealNameFolded) {
  struct Case {
    std::string local;
    std::vector<std::int16_t> users;
  } cases[] = {
      {"sysop", {1}},
      {"john.smith", {1}},
      {"JOHN.SMITH", {1}},
      {"rene.dupont", {2}},         // alias and real name, one user
      {"Ren\x82.Dupont", {2}},      // the local part folded too
      {"jose", {3, 4}},             // two users fold alike: no one user's address
      {"jose.alvarez", {3}},
      {"dark_star", {5}},
      {"mary_jones", {5}},          // underscores as blanks, when dots find nobody
      {"j.r.", {}},                 // a name with a dot of its own is never found
      {"strasse", {7}},
      {"stra\xE1" "e", {7}},
      {"nobody", {}},
      {"john.smith.", {}},
  };
  for (const Case& c : cases) {
    const dos::Result<std::vector<std::int16_t>> named = users::users_named(cfg_, c.local);
    ASSERT_TRUE(named) << c.local << ": " << named.status().reason();
    EXPECT_EQ(*named, c.users) << test::show(c.local);
  }
}

// Users from MAXUSERS on are no one's, as the tosser never finds them; a
// list that cannot be read is never a list without the user.
TEST_F(UsersNamed, BoundsAndFailures) {
  cfg_.MAXUSERS = 4;
  dos::Result<std::vector<std::int16_t>> named = users::users_named(cfg_, "jose");
  ASSERT_TRUE(named);
  EXPECT_EQ(*named, std::vector<std::int16_t>{3});
  ::unlink((dir_ / "USER.LST").c_str());
  named = users::users_named(cfg_, "sysop");
  ASSERT_FALSE(named);
  EXPECT_EQ(named.status().code(), ENOENT);
}

}  // namespace
