// SPDX-License-Identifier: Apache-2.0
// The Windows back end of platform/: DOS paths on Windows folders, files in
// DOS text and binary mode, appending, the whole-file operations and the
// reasons of failures, as the tosser and setup use them.
#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/charset.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/run_lock.h"
#include "tests/test_support.h"
#include "tests/windows/win_child.h"
#include "tools/board_maker.h"

namespace {

void set_env(const char* name, const std::string& value) { ASSERT_EQ(::_putenv_s(name, value.c_str()), 0); }

class WinPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    set_env("PTK_DRIVE_C", dir_.path);
    dos::map_drive('C', "");
  }
  void TearDown() override { set_env("PTK_DRIVE_C", ""); }
  static std::string read(const char* dos_path, dos::Mode mode = dos::Mode::binary) {
    dos::Result<dos::File> f = dos::open_read(dos_path, mode);
    if (!f) return "(none)";
    std::string s;
    for (int c = f->get_byte(); c >= 0; c = f->get_byte()) s += static_cast<char>(c);
    return s;
  }
  test::TempDir dir_;
};

TEST_F(WinPaths, DrivesSeparatorsAndCaseOnAWindowsFolder) {
  board::make_dir(dir_ / "fd/netmail");
  test::spit(dir_ / "fd/netmail/7.msg", "seven");
  struct Case {
    const char* dos_path;
    const char* bytes;
  } cases[] = {
      {"C:\\FD\\NETMAIL\\7.MSG", "seven"},
      {"c:/fd/NetMail/7.Msg", "seven"},
      {"C:FD\\NETMAIL\\7.MSG", "seven"},  // drive-relative: from the drive's folder
      {"C:\\FD\\NETMAIL\\9.MSG", "(none)"},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.dos_path), c.bytes) << c.dos_path;

  // --drive wins over the environment.
  test::TempDir other;
  board::make_dir(other / "FD/NETMAIL");
  test::spit(other / "FD/NETMAIL/7.MSG", "other");
  dos::map_drive('c', other.path);
  EXPECT_EQ(read("C:\\FD\\NETMAIL\\7.MSG"), "other");
  EXPECT_EQ(dos::drive_source('C'), "--drive");
  dos::map_drive('C', "");
  EXPECT_EQ(dos::drive_source('c'), "PTK_DRIVE_C");
  // A drive mapped to nothing is Windows' own.
  set_env("PTK_DRIVE_C", "");
  EXPECT_EQ(dos::drive_source('C'), "");
  EXPECT_EQ(read((dir_.path + "\\fd\\netmail\\7.msg").c_str()), "seven");

  // A path without a drive is taken from the current directory.
  test::TempDir here(test::TempDir::Cwd::enter);
  board::make_dir(here / "NETMAIL");
  test::spit(here / "NETMAIL/1.MSG", "here");
  EXPECT_EQ(read("netmail\\1.msg"), "here");
  EXPECT_EQ(read("NETMAIL/1.MSG"), "here");
}

TEST_F(WinPaths, ExistingNamesKeptNewOnesAsWritten) {
  board::make_dir(dir_ / "DATA");
  test::spit(dir_ / "DATA/internet.dat", "old");
  {
    dos::Result<dos::File> f = dos::open_append("C:\\data\\INTERNET.DAT");
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->write_all("+new"));
    ASSERT_TRUE(f->close());
  }
  {
    dos::Result<dos::File> f = dos::open_append("C:\\DATA\\New.Dat");
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->close());
  }
  EXPECT_EQ(test::names_in(dir_ / "DATA"), (std::vector<std::string>{"New.Dat", "internet.dat"}));
  EXPECT_EQ(test::slurp(dir_ / "DATA/internet.dat"), "old+new");

  // A replaced file keeps its name, and only the whole new one is there.
  test::spit(dir_ / "ptk.cfg", "old\r\n");
  ASSERT_TRUE(dos::replace_file("C:\\PTK.CFG", "new\r\n"));
  ASSERT_TRUE(dos::replace_file("C:\\FRESH.CFG", "made\r\n"));
  EXPECT_EQ(test::names_in(dir_.path), (std::vector<std::string>{"DATA", "FRESH.CFG", "ptk.cfg"}));
  EXPECT_EQ(test::slurp(dir_ / "ptk.cfg"), "new\r\n");

  const std::vector<std::string> names = *dos::directory_names("C:\\DATA\\");
  EXPECT_EQ(names.size(), 2u);
}

bool exists_now(const std::string& path) { return test::exists(path); }

TEST_F(WinPaths, ReplacedFileKeepsReadOnlyAndLinksAreFollowed) {
  // A read-only PTK.CFG is replaced, as on Linux, and stays read-only.
  test::spit(dir_ / "PTK.CFG", "old\r\n");
  ASSERT_TRUE(::SetFileAttributesA((dir_ / "PTK.CFG").c_str(), FILE_ATTRIBUTE_READONLY));
  const dos::Status saved = dos::replace_file("C:\\PTK.CFG", "new\r\n");
  ASSERT_TRUE(saved) << saved.reason();
  EXPECT_EQ(test::slurp(dir_ / "PTK.CFG"), "new\r\n");
  const DWORD attributes = ::GetFileAttributesA((dir_ / "PTK.CFG").c_str());
  EXPECT_NE(attributes & FILE_ATTRIBUTE_READONLY, 0u) << attributes;
  EXPECT_EQ(test::names_in(dir_.path), std::vector<std::string>{"PTK.CFG"});
  ASSERT_TRUE(::SetFileAttributesA((dir_ / "PTK.CFG").c_str(), FILE_ATTRIBUTE_NORMAL));

  // A chain of two links, each relative to its own folder, made on the
  // Linux side (wine's own CreateSymbolicLink makes none): the file at its
  // end is replaced, beside itself, and the links stay.
  const std::string unix_dir = wintest::unix_path_of(dir_.path);
  if (unix_dir.empty()) GTEST_SKIP() << "links are made with wine's Linux side";
  board::make_dir(dir_ / "REAL");
  test::spit(dir_ / "REAL/TRUE.CFG", "old\r\n");
  ASSERT_TRUE(wintest::run_linux({"/bin/ln", "-s", "TRUE.CFG", unix_dir + "/REAL/MID.CFG"}, exists_now, dir_ / "REAL/MID.CFG"));
  ASSERT_TRUE(wintest::run_linux({"/bin/ln", "-s", "REAL/MID.CFG", unix_dir + "/LINK.CFG"}, exists_now, dir_ / "LINK.CFG"));
  ASSERT_TRUE(dos::replace_file("C:\\link.cfg", "linked\r\n"));
  EXPECT_EQ(test::slurp(dir_ / "REAL/TRUE.CFG"), "linked\r\n");
  EXPECT_EQ(test::names_in(dir_ / "REAL"), (std::vector<std::string>{"MID.CFG", "TRUE.CFG"}));
  EXPECT_EQ(test::names_in(dir_.path), (std::vector<std::string>{"LINK.CFG", "PTK.CFG", "REAL"}));
  // Still links: a file written through the first reaches the end.
  test::spit(dir_ / "LINK.CFG", "through\r\n");
  EXPECT_EQ(test::slurp(dir_ / "REAL/TRUE.CFG"), "through\r\n");
}

TEST_F(WinPaths, TextAndBinaryModesAreOurOwn) {
  // CR dropped wherever it stands, Ctrl-Z the end; binary passes all.
  test::spit(dir_ / "T.TXT", "a\r\nb\rc\r\r\n\x1A" "after");
  EXPECT_EQ(read("C:\\T.TXT", dos::Mode::text), "a\nbc\n");
  EXPECT_EQ(read("C:\\T.TXT"), "a\r\nb\rc\r\r\n\x1A" "after");
  dos::Result<dos::File> f = dos::open_read("C:\\T.TXT", dos::Mode::text);
  ASSERT_TRUE(f);
  char line[4] = "zzz";
  ASSERT_TRUE(f->get_line(line, sizeof line));
  EXPECT_STREQ(line, "a\n");
  ASSERT_TRUE(f->get_line(line, sizeof line));
  EXPECT_STREQ(line, "bc\n");
  EXPECT_FALSE(f->get_line(line, sizeof line));
  EXPECT_STREQ(line, "bc\n");  // a read at the end leaves the line as it was
}

TEST_F(WinPaths, AppendGoesToTheEndAndTruncateTakesBack) {
  test::spit(dir_ / "INTERNET.DAT", "0123456789");
  dos::Result<dos::File> f = dos::open_append("C:\\INTERNET.DAT");
  ASSERT_TRUE(f);
  ASSERT_TRUE(f->readable());
  char two[2];
  ASSERT_TRUE(f->read_at(3, two, 2));  // a look inside the file ...
  EXPECT_EQ(std::string(two, 2), "34");
  EXPECT_EQ(f->get_byte(), '0');  // ... leaves the stream where it was
  ASSERT_TRUE(f->write_all("AB"));  // and a write still goes to the end
  // Another program appends meanwhile: ours still goes after it.
  {
    dos::Result<dos::File> g = dos::open_append("C:\\INTERNET.DAT");
    ASSERT_TRUE(g);
    ASSERT_TRUE(g->write_all("cd"));
  }
  ASSERT_TRUE(f->write_all("EF"));
  EXPECT_EQ(*f->size(), 16u);
  ASSERT_TRUE(f->flush_to_disk());
  ASSERT_TRUE(f->truncate(12));
  ASSERT_TRUE(f->write_all("!"));
  ASSERT_TRUE(f->close());
  EXPECT_EQ(test::slurp(dir_ / "INTERNET.DAT"), "0123456789AB!");
  char past[4];
  dos::Result<dos::File> r = dos::open_read("C:\\INTERNET.DAT", dos::Mode::binary);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->read_at(11, past, 4).code(), EIO);  // the file ends before them
}

TEST_F(WinPaths, FailuresKeepTheirReasons) {
  struct Case {
    const char* dos_path;
    int code;
    const char* reason;
  } cases[] = {
      {"C:\\NONE.MSG", ENOENT, "No such file or directory"},
      {"C:\\NO\\SUCH\\DIR\\1.MSG", ENOENT, "No such file or directory"},
  };
  for (const Case& c : cases) {
    const dos::Result<dos::File> f = dos::open_regular(c.dos_path, dos::Mode::binary);
    ASSERT_FALSE(f);
    EXPECT_EQ(f.status().code(), c.code) << c.dos_path;
    EXPECT_EQ(f.status().reason(), c.reason) << c.dos_path;
    EXPECT_TRUE(dos::absent(f.status()));
  }
  board::make_dir(dir_ / "DIR.MSG");
  const dos::Result<dos::File> folder = dos::open_regular("C:\\DIR.MSG", dos::Mode::binary);
  EXPECT_TRUE(dos::not_regular(folder.status()));
  dos::Result<dos::File> as_file = dos::open_read("C:\\DIR.MSG", dos::Mode::text);
  ASSERT_TRUE(as_file);  // as on Linux: the open works, and the read fails
  EXPECT_EQ(as_file->get_byte(), -1);
  EXPECT_EQ(as_file->status().code(), EISDIR);
  // A Windows error with no errno value of its own keeps the system's words.
  ::SetLastError(ERROR_CRC);
  const dos::Status crc = dos::last_error("cannot read");
  EXPECT_EQ(crc.code(), EIO);
  EXPECT_NE(crc.reason(), std::string("cannot read: ") + std::strerror(EIO));
  EXPECT_EQ(crc.reason().rfind("cannot read: ", 0), 0u);
  EXPECT_TRUE(dos::usable_directory("C:\\"));
  EXPECT_EQ(dos::usable_directory("C:\\NONE\\").code(), ENOENT);
  test::spit(dir_ / "FILE", "");
  EXPECT_EQ(dos::usable_directory("C:\\FILE\\").code(), ENOTDIR);
  EXPECT_EQ(dos::remove_host(dir_ / "NONE").code(), ENOENT);
}

TEST(WinCharset, TheSameBytesAsLinuxForTheTestsInputs) {
  struct Case {
    const char* charset;
    std::string in, out;
  } cases[] = {
      {"ISO-8859-1", "Caf\xe9 \xa3" "5", "Caf\x82 \x9c" "5"},
      {"UTF-8", "Caf\xc3\xa9 \xe2\x82\xac" "5 \xe2\x98\x83", "Caf\x82 EUR5 ?"},
      {"UTF-8", "bad \xff\xc3\r", "bad ??\r"},
      {"UTF-8", "x\xe2\x82", "x??"},
      {"UTF-8", "", ""},
      {"UTF-8", std::string(10000, '\xff'), std::string(10000, '?')},
      {"CP850", "\x82\x9a", "\x82\x9a"},
      {"ASCII", "na\xefve", "na?ve"},
      {"utf-8", "\xc3\xa9", "\x82"},
  };
  for (const Case& c : cases) {
    const dos::Result<std::string> got = dos::to_cp437(c.in, c.charset);
    ASSERT_TRUE(got) << c.charset;
    EXPECT_EQ(test::show(*got), test::show(c.out)) << c.charset << " " << test::show(c.in);
  }
  EXPECT_FALSE(dos::to_cp437("x", "NO-SUCH-CHARACTER-SET"));
}

}  // namespace
