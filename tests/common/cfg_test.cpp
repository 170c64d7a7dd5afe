// SPDX-License-Identifier: Apache-2.0
// PTK.CFG: the defaults file, reading by the line rules, number conversion.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/decimal.h"
#include "common/ptk_cfg.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "tests/test_support.h"

namespace {

// Runs each test in a fresh current directory, as both programs use it.
class CfgTest : public ::testing::Test {
 protected:
  void SetUp() override { dos::forget_listings(); }

  // What PTK holds after reading `bytes` as its PTK.CFG.
  cfg::Config load(const std::string& bytes) {
    test::spit("PTK.CFG", bytes);
    dos::Result<cfg::Config> c = cfg::load_config();
    EXPECT_TRUE(c);
    return c ? *c : cfg::Config();
  }

  test::TempDir dir_{test::TempDir::Cwd::enter};
};

TEST(ToInt16, Table) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {
      {"300", 300},    {"   300", 300},      {"\t300", 300},     {"\r\n\v\f300", 300}, {"+300", 300},
      {"300abc", 300}, {"3 00", 3},          {"abc", 0},         {"- 5", 0},           {"-5", -5},
      {"32767", 32767}, {"32768", -32768},   {"40000", -25536},  {"65538", 2},         {"70000", 4464},
      {"65536", 0},    {"65535", -1},        {"4294967297", 1},  {"", 0},              {"+-3", 0},
      {"0300\n", 300}, {"1024\n", 1024},
  };
  for (const Case& c : cases) EXPECT_EQ(decimal::to_int16(c.text), c.value) << '"' << test::show(c.text) << '"';
}

// The file setup writes from the defaults, as PTK reads it.
TEST_F(CfgTest, Read_TheDefaultFile) {
  const std::string file = test::hex(
      "43 3A 5C 46 44 5C 4E 45 54 4D 41 49 4C 5C 0D 0A"
      "43 3A 5C 57 57 49 56 5C 44 41 54 41 5C 0D 0A"
      "33 30 30 0D 0A"
      "59 6F 75 27 72 65 20 42 42 53 20 6E 61 6D 65 20 48 45 52 45 0D 0A"
      "31 30 32 34 0D 0A"
      "35 30 30 0D 0A");
  const cfg::Config r = load(file);
  EXPECT_STREQ(r.netmail_dir, "C:\\FD\\NETMAIL\\\n");  // cut later, after validation
  EXPECT_STREQ(r.data_dir, "C:\\WWIV\\DATA\\\n");
  EXPECT_EQ(r.MAX_SEARCH, 300);
  EXPECT_STREQ(r.BBS_NAME, "You're BBS name HERE\n");
  EXPECT_EQ(r.USER_REC_LEN, 1024);
  EXPECT_EQ(r.MAXUSERS, 500);
}

TEST_F(CfgTest, Read_LineEndsCtrlZAndLastLineWithoutEnd) {
  // LF alone reads like CR LF, CRs anywhere vanish, a last line needs no end.
  cfg::Config r = load("NET\\\nDA\rTA\\\n300\nBBS\r\n1024\n500");
  EXPECT_STREQ(r.netmail_dir, "NET\\\n");
  EXPECT_STREQ(r.data_dir, "DATA\\\n");
  EXPECT_EQ(r.MAXUSERS, 500);

  r = load("NET\\\r\nDATA\\\r\n300\r\nBBS\x1A\r\n2048\r\n600\r\n");
  EXPECT_STREQ(r.BBS_NAME, "BBS");
  EXPECT_EQ(r.USER_REC_LEN, 300);  // the lines after Ctrl-Z are missing
  EXPECT_EQ(r.MAXUSERS, 300);
}

TEST_F(CfgTest, Read_MissingLinesReuseTheLastNumberLine) {
  struct Case {
    const char* file;
    int max_search, urlen, maxusers;
  } cases[] = {
      {"", 0, 0, 0},
      {"N\\\r\nD\\\r\n", 0, 0, 0},
      {"N\\\r\nD\\\r\n77\r\n", 77, 77, 77},
      {"N\\\r\nD\\\r\n77\r\nBBS\r\n", 77, 77, 77},
      {"N\\\r\nD\\\r\n77\r\nBBS\r\n512\r\n", 77, 512, 512},
  };
  for (const Case& c : cases) {
    const cfg::Config r = load(c.file);
    EXPECT_EQ(r.MAX_SEARCH, c.max_search) << test::show(c.file);
    EXPECT_EQ(r.USER_REC_LEN, c.urlen) << test::show(c.file);
    EXPECT_EQ(r.MAXUSERS, c.maxusers) << test::show(c.file);
  }
  const cfg::Config r = load("");
  EXPECT_STREQ(r.netmail_dir, "");
  EXPECT_STREQ(r.BBS_NAME, "");
}

TEST_F(CfgTest, Read_OverLongLineSpillsIntoTheNextValues) {
  const std::string dir79(79, 'N');
  cfg::Config r = load(dir79 + "\r\nC:\\WWIV\\DATA\\\r\n300\r\nBBS\r\n1024\r\n500\r\n");
  EXPECT_EQ(std::string(r.netmail_dir), dir79);
  EXPECT_STREQ(r.data_dir, "\n");  // the lone LF of the same line
  EXPECT_EQ(r.MAX_SEARCH, 0);      // C:\WWIV\DATA\ has no digits

  const std::string dir78(78, 'N');
  r = load(dir78 + "\r\nD\\\r\n300\r\nBBS\r\n1024\r\n500\r\n");
  EXPECT_EQ(std::string(r.netmail_dir), dir78 + "\n");
  EXPECT_EQ(r.MAXUSERS, 500);
}

TEST_F(CfgTest, Read_NulInsideALineEndsTheValue) {
  static const char file[] = "NET\\\0junk\r\nD\\\r\n30\0" "0\r\nB\r\n1024\r\n500\r\n";
  const cfg::Config r = load(std::string(file, sizeof file - 1));
  EXPECT_STREQ(r.netmail_dir, "NET\\");
  EXPECT_EQ(r.MAX_SEARCH, 30);
  EXPECT_EQ(r.MAXUSERS, 500);
}

TEST_F(CfgTest, Open_FindsTheFileInAnyCase) {
  EXPECT_FALSE(cfg::open_cfg());
  test::spit("ptk.cfg", "X\r\n");
  dos::forget_listings();
  EXPECT_TRUE(cfg::open_cfg());
}

// Only an absent file fails as absent; one that cannot be read fails with
// its reason and is never taken as a file of empty values.
TEST_F(CfgTest, Load_FailsForAbsentAndUnreadableFiles) {
  const dos::Result<cfg::Config> none = cfg::load_config();
  ASSERT_FALSE(none);
  EXPECT_TRUE(dos::absent(none.status())) << none.status().reason();

  ASSERT_TRUE(std::filesystem::create_directory("PTK.CFG"));
  dos::forget_listings();
  const dos::Result<cfg::Config> dir = cfg::load_config();
  ASSERT_FALSE(dir);
  EXPECT_FALSE(dos::absent(dir.status()));
  EXPECT_EQ(dir.status().code(), EISDIR) << dir.status().reason();
}

TEST(CutLineEnd, CutsAtTheFirstCrOrLf) {
  char a[80] = "C:\\FD\\\n", b[80] = " C:\\X \rY\n", c[80] = "plain";
  cfg::cut_line_end(a);
  cfg::cut_line_end(b);
  cfg::cut_line_end(c);
  EXPECT_STREQ(a, "C:\\FD\\");
  EXPECT_STREQ(b, " C:\\X ");
  EXPECT_STREQ(c, "plain");
}

}  // namespace
