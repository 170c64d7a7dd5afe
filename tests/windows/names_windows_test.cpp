// SPDX-License-Identifier: Apache-2.0
// What the Windows programs call themselves and the paths they print: the
// names and separators of Windows, not of the Linux build.
#include <gtest/gtest.h>

#include <string>

#include "tests/oracle/expected_record.h"
#include "tests/test_programs.h"
#include "tests/test_support.h"
#include "tests/windows/win_child.h"
#include "tools/board_maker.h"

namespace {

TEST(WinNames, SetupHelp_NamesSetupExe) {
  const wintest::Ran ran = wintest::run(test::kSetup, {{}, {"--help"}, {}, {}});
  EXPECT_EQ(ran.status, 0u);
  EXPECT_EQ(ran.out.rfind("Usage: setup.exe [--help | --version]\r\n       setup.exe < answers > log\r\n", 0), 0u)
      << test::show(ran.out);
  EXPECT_NE(ran.out.find("ptk-setup.txt"), std::string::npos) << test::show(ran.out);
  EXPECT_EQ(ran.out.find("ptk-setup ["), std::string::npos) << test::show(ran.out);
}

TEST(WinNames, PtkviewDirectory_OneSeparatorBeforeInternetDat) {
  test::TempDir dir;
  board::make_dir(dir / "DATA");
  test::spit(dir / "DATA/INTERNET.DAT", oracle::expected_record(2, "Gateway", oracle::converted_text("Hello.\r")));
  const std::string data = dir.path + "\\DATA";
  struct Case {
    std::string arg;       // the directory as typed
    std::string cwd;       // where ptkview runs; empty: the test's own
    std::string listed;    // the name the summary gives
  };
  for (const Case& c : {Case{data, "", data + "\\INTERNET.DAT"},
                        Case{data + "\\", "", data + "\\INTERNET.DAT"},
                        Case{data + "/", "", data + "/INTERNET.DAT"},
                        Case{"DATA", dir.path, "DATA\\INTERNET.DAT"}}) {
    SCOPED_TRACE(c.arg);
    const wintest::Ran ran = wintest::run(test::kPtkview, {c.cwd, {c.arg}, {}, {}});
    EXPECT_EQ(ran.status, 0u) << test::show(ran.out);
    EXPECT_NE(ran.out.find("\r\n" + c.listed + ": 1 record in "), std::string::npos) << test::show(ran.out);
  }
}

// A board with no INTERNET.DAT yet has had no mail delivered: said on
// standard output with status 0, the name in any case, by the directory or
// the file.  A missing file of another name, or in a directory that is not
// there, is still a failure.
TEST(WinNames, PtkviewNoInternetDatYet_SaidWithStatusZero) {
  test::TempDir dir;
  board::make_dir(dir / "DATA");
  const std::string data = dir.path + "\\DATA";
  struct Case {
    std::string arg;
    unsigned long status;
    std::string out;  // all of standard output
  };
  for (const Case& c : {Case{data, 0, data + "\\INTERNET.DAT: not there yet, so no mail has been delivered.\r\n"},
                        Case{data + "\\internet.dat", 0,
                             data + "\\internet.dat: not there yet, so no mail has been delivered.\r\n"},
                        Case{data + "\\OTHER.DAT", 1, ""},
                        Case{dir.path + "\\NODATA\\INTERNET.DAT", 1, ""},
                        Case{dir.path + "\\NODATA", 1, ""}}) {
    SCOPED_TRACE(c.arg);
    const wintest::Ran ran = wintest::run(test::kPtkview, {{}, {c.arg}, {}, {}});
    EXPECT_EQ(ran.status, c.status) << test::show(ran.out);
    EXPECT_EQ(ran.out, c.out) << test::show(ran.out);
  }
}

}  // namespace
