// SPDX-License-Identifier: Apache-2.0
// DOS paths on the host: drives, separators and case-blind names (whole runs
// on such boards are in tests/drive_board_test.cpp).
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "tests/test_support.h"
#include "tools/board_maker.h"

namespace {

// Checks how DOS paths find files in a host directory that plays drive C. The fixture points
// PTK_DRIVE_C at its temporary directory and leaves drive Q unset; the tests then put files there
// from the host side and open them by DOS names, mostly through read. Environment and remembered
// listings belong to the process, not to a test, so SetUp resets both.
class DosPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dos::forget_listings();
    ::setenv("PTK_DRIVE_C", dir_.path.c_str(), 1);
    ::unsetenv("PTK_DRIVE_Q");
  }
  void TearDown() override { ::unsetenv("PTK_DRIVE_C"); }
  std::string read(const char* dos_path) {
    dos::Result<dos::File> f = dos::open_read(dos_path, dos::Mode::binary);
    if (!f) return "(none)";
    std::string s;
    for (int c = f->get_byte(); c >= 0; c = f->get_byte()) s += static_cast<char>(c);
    return s;
  }
  test::TempDir dir_;
};

TEST_F(DosPathTest, DrivesSeparatorsAndCase) {
  board::make_dir(dir_ / "fd/netmail");
  test::spit(dir_ / "fd/netmail/7.msg", "seven");
  test::spit(dir_ / "fd/netmail/8.MSG", "eight");
  EXPECT_EQ(read("C:\\FD\\NETMAIL\\7.MSG"), "seven");
  EXPECT_EQ(read("c:/fd/NetMail/7.Msg"), "seven");
  // No backslash after the colon: the path still starts at the drive's directory.
  EXPECT_EQ(read("C:FD\\NETMAIL\\8.MSG"), "eight");
  EXPECT_EQ(read((dir_.path + "\\fd\\netmail\\8.msg").c_str()), "eight");  // host absolute
  EXPECT_EQ(read("C:\\FD\\NETMAIL\\9.MSG"), "(none)");
  EXPECT_EQ(read("Q:\\FD\\NETMAIL\\7.MSG"), "(none)");  // a drive without a directory holds nothing
  const dos::Result<dos::File> none = dos::open_append("Q:\\X.DAT");
  EXPECT_EQ(none.status().code(), ENOENT);
}

TEST_F(DosPathTest, ExactNameWinsAndAppendKeepsTheExistingName) {
  board::make_dir(dir_ / "DATA");
  test::spit(dir_ / "DATA/internet.dat", "old");
  {
    dos::Result<dos::File> f = dos::open_append("C:\\data\\INTERNET.DAT");
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->write_all("+new"));
    ASSERT_TRUE(f->close());
  }
  EXPECT_EQ(test::names_in(dir_ / "DATA"), std::vector<std::string>{"internet.dat"});
  EXPECT_EQ(test::slurp(dir_ / "DATA/internet.dat"), "old+new");

  // Created anew: named as written, and then found by later lookups of the run.
  ASSERT_TRUE(dos::open_append("C:\\DATA\\New.Dat"));
  EXPECT_EQ(test::names_in(dir_ / "DATA"), (std::vector<std::string>{"New.Dat", "internet.dat"}));
  EXPECT_EQ(read("C:\\DATA\\NEW.DAT"), "");
  // No forget_listings follows, so the removal itself must make the next lookup miss the name.
  EXPECT_TRUE(dos::remove_host(dir_ / "DATA/New.Dat"));
  EXPECT_EQ(read("C:\\DATA\\NEW.DAT"), "(none)");
  EXPECT_EQ(test::names_in(dir_ / "DATA"), std::vector<std::string>{"internet.dat"});

  test::spit(dir_ / "DATA/INTERNET.DAT", "exact");
  // The second file was written without the dos calls, so remembered listings may lack it. With
  // both spellings on disk, each DOS name must now find the file spelt exactly like it.
  dos::forget_listings();
  EXPECT_EQ(read("C:\\DATA\\INTERNET.DAT"), "exact");
  EXPECT_EQ(read("C:\\DATA\\internet.dat"), "old+new");
}

TEST_F(DosPathTest, TextModeDropsCrAndEndsAtCtrlZ) {
  // The CR inside the second line goes too, so "b\rc\n" reads as "bc\n", and "after" lies past the
  // 0x1A and is never read. The literal is split there because the "a" of "after" would count as a
  // hex digit of the escape.
  test::spit(dir_ / "T.TXT", "a\r\nb\rc\n\x1A" "after");
  dos::Result<dos::File> f = dos::open_read("C:\\T.TXT", dos::Mode::text);
  ASSERT_TRUE(f);
  char line[80] = "untouched";
  ASSERT_TRUE(f->get_line(line, sizeof line));
  EXPECT_STREQ(line, "a\n");
  ASSERT_TRUE(f->get_line(line, sizeof line));
  EXPECT_STREQ(line, "bc\n");
  EXPECT_FALSE(f->get_line(line, sizeof line));
  EXPECT_STREQ(line, "bc\n");  // a read at the end stores nothing
}

}  // namespace
