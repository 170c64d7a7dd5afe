// SPDX-License-Identifier: Apache-2.0
// How PTK behaves towards the sysop: configurations it refuses before it
// touches anything, message names it will not toss, messages it cannot find
// a user for, mail parked past the search threshold, the exit status that tells a batch
// file whether anything was reported, and the command line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/ptk/board_fixture.h"
#include "tests/test_programs.h"
#include "tests/test_support.h"
#include "tools/board_maker.h"

namespace {

using test::Board;
using test::exporting;
using test::show;

namespace fs = std::filesystem;

// What one entry is: a file's bytes, a link's target, or its kind.
std::string entry(const std::string& path) {
  const fs::file_status st = fs::symlink_status(path);
  if (fs::is_symlink(st)) return "(link to " + fs::read_symlink(path).string() + ")";
  if (fs::is_regular_file(st)) return test::slurp(path);
  if (fs::is_directory(st)) return "(directory)";
  if (fs::is_fifo(st)) return "(fifo)";
  return fs::exists(st) ? "(other)" : "(none)";
}

// Everything under `dir`, by path relative to it: a file's bytes, and what
// every other kind of entry is, so that two looks at a board compare whole.
std::map<std::string, std::string> tree(const std::string& dir) {
  std::map<std::string, std::string> all;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = fs::relative(it->path(), dir).string();
    all[name] = entry(it->path().string());
  }
  return all;
}

// Whether a board is as it was: if not, which names came, went or changed.
::testing::AssertionResult unchanged(const std::map<std::string, std::string>& before,
                                     const std::map<std::string, std::string>& after) {
  if (before == after) return ::testing::AssertionSuccess();
  ::testing::AssertionResult r = ::testing::AssertionFailure();
  for (const auto& [name, what] : after)
    if (!before.count(name)) r << "\n  made: " << name;
  for (const auto& [name, what] : before) {
    const auto now = after.find(name);
    if (now == after.end()) {
      r << "\n  gone: " << name;
    } else if (now->second != what) {
      r << "\n  changed: " << name << " (" << what.size() << " bytes, now " << now->second.size() << ")";
    }
  }
  return r;
}

// A file's bytes, or "" when there is none.
std::string contents(const std::string& path) { return test::exists(path) ? test::slurp(path) : ""; }

// A line PTK.CFG is refused with, as it reaches standard output.
std::string refused(const std::string& why) { return "\r\n\r\n\r " + why + "!\a\r\n\r"; }

std::string not_regular(int n) {
  return "\r\n\rNETMAIL " + std::to_string(n) + ".MSG is not a regular file: left in place.\r\n\r";
}

std::string past_threshold(int how_many, int max_search) {
  return "\r\n\rNETMAIL holds " + std::to_string(how_many) + " message(s) numbered " + std::to_string(max_search) +
         " or above, past the maximum search threshold: raise it in PTK.CFG.\r\n\r";
}

// "@" in an argument or a variable stands for the board's own directory.
std::string at_board(std::string s, const std::string& dir) {
  for (std::size_t at; (at = s.find('@')) != std::string::npos;) s.replace(at, 1, dir);
  return s;
}
std::vector<std::string> at_board(std::vector<std::string> v, const std::string& dir) {
  for (std::string& s : v) s = at_board(s, dir);
  return v;
}

const std::vector<board::User> kUsers = {{"SYSOP", "PAT"}, {"DARK STAR", "ROBIN"}};

// Two messages, one by number and one by name, into host directory `dir`.
void two_messages(const std::string& dir) {
  test::spit(dir + "/1.MSG", board::message("Gateway", "1", "Subj", "Date", board::gateway_text({"Hello"})));
  test::spit(dir + "/2.MSG", board::message("Gateway", "dark.star", "Subj", "Date", board::gateway_text({"Hello"})));
}

// A board for the configuration tables, with mail wherever a row's PTK.CFG
// may point: NETMAIL and DATA beside PTK.CFG, FD/NETMAIL and WWIV/DATA in
// drive/ (the host directory a row maps drive C: or D: to), a plain file
// NETFILE, and nothing named NOWHERE or NODATA.
void lay_out(const std::string& dir) {
  for (const char* d : {"NETMAIL", "DATA", "drive/FD/NETMAIL", "drive/WWIV/DATA"}) board::make_dir(dir + "/" + d);
  two_messages(dir + "/NETMAIL");
  two_messages(dir + "/drive/FD/NETMAIL");
  for (const char* d : {"/DATA/USER.LST", "/drive/WWIV/DATA/USER.LST"})
    test::spit(dir + d, board::user_lst(kUsers, 1024));
  test::spit(dir + "/NETFILE", "not a directory");
}

struct CfgRow {
  std::string netmail, data;
  std::vector<std::string> args = {};
  std::vector<std::string> env = {};
  std::string max_search = "10";
  std::string maxusers = "500";
  std::string urlen = "1024";
};

void write_cfg(const std::string& dir, const CfgRow& r) {
  test::spit(dir + "/PTK.CFG", board::cfg(r.netmail, r.data, r.max_search, "Test BBS", r.urlen, r.maxusers));
}

test::Outcome run_row(const std::string& dir, const CfgRow& r) {
  return test::run_ptk({dir, at_board(r.args, dir), at_board(r.env, dir)});
}

std::string describe(const CfgRow& r) {
  std::string s = "netmail \"" + r.netmail + "\", data \"" + r.data + "\", max search " + r.max_search +
                  ", max users " + r.maxusers + ", record length " + r.urlen;
  for (const std::string& a : r.args) s += ", arg " + a;
  for (const std::string& e : r.env) s += ", env " + e;
  return s;
}

// Each refused configuration ends the run with status 1 and its one line,
// before any message is opened: no file on the board changes, none is made.
TEST(RefusedConfiguration, EndsTheRunBeforeAnythingIsTouched) {
  const std::string mapped = "PTK_DRIVE_C=@/drive";
  const std::string no_c = "PTK.CFG names drive C:, but PTK_DRIVE_C is not set";
  const std::string netmail_slash = "The netmail directory in PTK.CFG must end with a backslash";
  const std::string data_slash = "The data directory in PTK.CFG must end with a backslash";
  // The backslash is there to see: only the blanks after it are wrong.
  const std::string netmail_blanks = "The netmail directory in PTK.CFG ends with blanks after its backslash";
  const std::string data_blanks = "The data directory in PTK.CFG ends with blanks after its backslash";
  const std::string missing = "No such file or directory";
  const std::string numbers = "Please read the documentation for proper .CFG setup";
  struct Case {
    CfgRow cfg;
    std::string out;
  } cases[] = {
      // The checks PTK.CFG has always had come first: each number at least
      // 2 (32768 reads as -32768), then the directories' lengths.
      {{"NETMAIL", "DATA", {}, {}, "1"}, refused(numbers)},
      {{"NETMAIL\\", "DATA\\", {}, {}, "32768"}, refused(numbers)},
      {{"NETMAIL\\", "DATA\\", {}, {}, "10", "-5"}, refused(numbers)},
      {{"NETMAIL\\", "DATA\\", {}, {}, "10", "500", "1"}, refused(numbers)},
      {{std::string(71, 'N'), "DATA"}, refused("The netmail directory in PTK.CFG is longer than 70 characters")},
      {{"NETMAIL\\", std::string(68, 'D')}, refused("The data directory in PTK.CFG is longer than 67 characters")},
      // Without its backslash a directory runs into the message's name.
      {{"NETMAIL", "DATA\\"}, refused(netmail_slash)},
      {{"NETMAIL\\ ", "DATA\\"}, refused(netmail_blanks)},
      {{"NETMAIL\\  ", "DATA\\ "}, refused(netmail_blanks)},
      {{"NETMAIL \\", "DATA\\"}, refused("The netmail directory NETMAIL \\ (NETMAIL ) cannot be used: " + missing)},
      {{"C:\\FD\\NETMAIL", "DATA\\"}, refused(netmail_slash)},
      {{"NETMAIL\\", "DATA"}, refused(data_slash)},
      {{"NETMAIL\\", "DATA\\ "}, refused(data_blanks)},
      {{"NETMAIL\\", "DATA "}, refused(data_slash)},
      {{"NETMAIL/", "WWIV\\DATA"}, refused(data_slash)},
      {{"NETMAIL", "DATA"}, refused(netmail_slash)},
      {{"C:\\FD\\NETMAIL\\", "DATA"}, refused(data_slash)},  // before the drive is looked at
      // A drive that nothing maps.
      {{"C:\\FD\\NETMAIL\\", "C:\\WWIV\\DATA\\"}, refused(no_c)},
      {{"c:\\fd\\netmail\\", "c:\\wwiv\\data\\", {}, {"PTK_DRIVE_c=@/drive"}}, refused(no_c)},
      {{"C:\\FD\\NETMAIL\\", "C:\\WWIV\\DATA\\", {}, {"PTK_DRIVE_C="}}, refused(no_c)},
      {{"C:", "DATA\\"}, refused(no_c)},
      {{"C:\\FD\\NETMAIL\\", "C:\\WWIV\\DATA\\", {"--drive", "D=@/drive"}}, refused(no_c)},
      {{"NETMAIL\\", "D:\\WWIV\\DATA\\", {}, {mapped}}, refused("PTK.CFG names drive D:, but PTK_DRIVE_D is not set")},
      {{"q:\\NETMAIL\\", "D:\\DATA\\"}, refused("PTK.CFG names drive Q:, but PTK_DRIVE_Q is not set")},
      {{"NOWHERE\\", "D:\\DATA\\"}, refused("PTK.CFG names drive D:, but PTK_DRIVE_D is not set")},
      // A netmail directory that is not there to be used.
      {{"NOWHERE\\", "DATA\\"}, refused("The netmail directory NOWHERE\\ (NOWHERE) cannot be used: " + missing)},
      {{"NETFILE\\", "DATA\\"}, refused("The netmail directory NETFILE\\ (NETFILE) cannot be used: Not a directory")},
      {{"NetMail\\Sub\\", "DATA\\"}, refused("The netmail directory NetMail\\Sub\\ (NETMAIL/Sub) cannot be used: " + missing)},
      {{"NOWHERE\\", "NODATA\\"}, refused("The netmail directory NOWHERE\\ (NOWHERE) cannot be used: " + missing)},
      {{"C:\\FD\\NETMAIL\\", "C:\\WWIV\\DATA\\", {}, {"PTK_DRIVE_C=@/nothere"}},
       refused("The netmail directory C:\\FD\\NETMAIL\\ (@/nothere/FD/NETMAIL) cannot be used: " + missing)},
      {{"C:\\FD\\NETMAIL\\", "C:\\WWIV\\DATA\\", {"--drive", "C=@/nothere"}},
       refused("The netmail directory C:\\FD\\NETMAIL\\ (@/nothere/FD/NETMAIL) cannot be used: " + missing)},
      // Then the data directory.
      {{"NETMAIL\\", "NODATA\\"}, refused("The data directory NODATA\\ (NODATA) cannot be used: " + missing)},
      {{"NETMAIL\\", "NETFILE\\"}, refused("The data directory NETFILE\\ (NETFILE) cannot be used: Not a directory")},
      {{"C:\\FD\\NETMAIL\\", "C:\\WWIV\\NODATA\\", {}, {mapped}},
       refused("The data directory C:\\WWIV\\NODATA\\ (@/drive/WWIV/NODATA) cannot be used: " + missing)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c.cfg));
    test::TempDir dir;
    lay_out(dir.path);
    write_cfg(dir.path, c.cfg);
    const auto before = tree(dir.path);
    const test::Outcome o = run_row(dir.path, c.cfg);
    std::string want = c.out;  // '@' is the board's directory, as in the rows
    for (std::size_t at; (at = want.find('@')) != std::string::npos;) want.replace(at, 1, dir.path);
    EXPECT_EQ(show(o.out), show(want));
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(unchanged(before, tree(dir.path)));
  }
}

// Where a netmail or data directory may not be searched, the run is refused
// in the same way, with the reason.
TEST_F(Board, DirectoryThatCannotBeSearchedIsRefused) {
  permissions_matter();
  users(kUsers);
  msg(1, "1");
  msg(2, "dark.star");
  struct Case {
    const char* dir;
    std::string out;
  } cases[] = {
      {"NETMAIL", refused("The netmail directory NETMAIL\\ (NETMAIL) cannot be used: Permission denied")},
      {"DATA", refused("The data directory DATA\\ (DATA) cannot be used: Permission denied")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    const auto before = tree(dir_.path);
    ASSERT_EQ(::chmod((dir_ / c.dir).c_str(), 0666), 0);
    const test::Outcome o = run();
    EXPECT_EQ(show(o.out), show(c.out));
    EXPECT_EQ(o.status, 1);
    ::chmod((dir_ / c.dir).c_str(), 0777);
    EXPECT_TRUE(unchanged(before, tree(dir_.path)));
  }
}

// What is accepted: separators of either kind, any case, the current
// directory, and a drive mapped by --drive or by its variable.
TEST(AcceptedConfiguration, Delivers) {
  struct Case {
    CfgRow cfg;
    std::string mail_at, data_at;  // host directories under the board, "" for the board itself
  } cases[] = {
      {{"NETMAIL\\", "DATA\\"}, "NETMAIL", "DATA"},
      {{"NETMAIL/", "DATA/"}, "NETMAIL", "DATA"},
      {{"netmail\\", "Data\\"}, "NETMAIL", "DATA"},
      {{"", ""}, "", ""},
      {{"C:\\FD\\NETMAIL\\", "C:\\WWIV\\DATA\\", {}, {"PTK_DRIVE_C=@/drive"}}, "drive/FD/NETMAIL", "drive/WWIV/DATA"},
      {{"c:\\fd\\netmail\\", "c:\\wwiv\\data\\", {}, {"PTK_DRIVE_C=@/drive"}}, "drive/FD/NETMAIL", "drive/WWIV/DATA"},
      {{"C:", "C:\\WWIV\\DATA\\", {}, {"PTK_DRIVE_C=@/drive"}}, "drive", "drive/WWIV/DATA"},
      {{"C:\\FD\\NETMAIL\\", "C:\\WWIV\\DATA\\", {"--drive", "C=@/drive"}}, "drive/FD/NETMAIL", "drive/WWIV/DATA"},
      // --drive is taken before the environment is asked.
      {{"C:\\FD\\NETMAIL\\", "C:\\WWIV\\DATA\\", {"--drive", "C=@/drive"}, {"PTK_DRIVE_C=@/nothere"}},
       "drive/FD/NETMAIL", "drive/WWIV/DATA"},
      {{"C:\\FD\\NETMAIL\\", "D:\\DATA\\", {"--drive", "D=@"}, {"PTK_DRIVE_C=@/drive"}},
       "drive/FD/NETMAIL", "DATA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c.cfg));
    test::TempDir dir;
    const std::string mail = c.mail_at.empty() ? dir.path : dir / c.mail_at;
    const std::string data = c.data_at.empty() ? dir.path : dir / c.data_at;
    board::make_dir(mail);
    board::make_dir(data);
    two_messages(mail);
    test::spit(data + "/USER.LST", board::user_lst(kUsers, 1024));
    write_cfg(dir.path, c.cfg);
    const test::Outcome o = run_row(dir.path, c.cfg);
    EXPECT_EQ(show(o.out), "");
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.status, 0);
    EXPECT_FALSE(test::exists(mail + "/1.MSG"));
    EXPECT_FALSE(test::exists(mail + "/2.MSG"));
    EXPECT_EQ(show(contents(data + "/INTERNET.DAT")), show(test::delivery(1) + test::delivery(2)));
  }
}

TEST_F(Board, DebugSwitchAfterDrive) {
  config("4", "500", "C:\\FD\\NETMAIL\\", "C:\\WWIV\\DATA\\");
  board::make_dir(dir_ / "drive/FD/NETMAIL");
  board::make_dir(dir_ / "drive/WWIV/DATA");
  for (int n : {1, 3})
    test::spit(dir_ / ("drive/FD/NETMAIL/" + std::to_string(n) + ".MSG"),
               board::message("Gateway", n == 1 ? "1" : "2", "Subj", "Date", board::gateway_text({"Hello"})));
  const test::Outcome o = run({"--drive", "C=" + dir_ / "drive", "/D1"});
  EXPECT_EQ(show(o.out), show("\r\n\rDebugging information activated.  Level 1\r\n\r." + exporting(1, 1) + ".." +
                              exporting(3, 2)));
  EXPECT_EQ(o.status, 0);
  EXPECT_TRUE(test::names_in(dir_ / "drive/FD/NETMAIL").empty());
  EXPECT_EQ(show(contents(dir_ / "drive/WWIV/DATA/INTERNET.DAT")), show(test::delivery(1) + test::delivery(2)));
}

// A message name that is anything but a regular file is told and left; the
// scan goes on.  A link is not followed, whatever it points to, and a FIFO
// that no one writes does not hold the run up.
TEST_F(Board, OnlyRegularFilesAreTossed) {
  users(kUsers);
  board::make_dir(dir_ / "elsewhere");
  const std::string good = board::message("Gateway", "2", "Subj", "Date", board::gateway_text({"Linked"}));
  test::spit(dir_ / "elsewhere/7.MSG", good);
  struct Case {
    const char* what;
    int n;
    const char* name;
    std::function<void(const std::string&)> make;
  } cases[] = {
      {"a FIFO", 1, "1.MSG", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"a FIFO in lower case", 2, "2.msg", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"a link to a good message", 2, "2.MSG",
       [&](const std::string& p) { ASSERT_EQ(::symlink((dir_ / "elsewhere/7.MSG").c_str(), p.c_str()), 0); }},
      {"a relative link to a good message", 3, "3.MSG",
       [](const std::string& p) { ASSERT_EQ(::symlink("../elsewhere/7.MSG", p.c_str()), 0); }},
      {"a link to nothing", 2, "2.MSG", [](const std::string& p) { ASSERT_EQ(::symlink("gone.MSG", p.c_str()), 0); }},
      {"a link to a directory", 2, "2.MSG",
       [&](const std::string& p) { ASSERT_EQ(::symlink((dir_ / "elsewhere").c_str(), p.c_str()), 0); }},
      {"a directory", 2, "2.MSG", [](const std::string& p) { board::make_dir(p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : netmail()) fs::remove_all(dir_ / ("NETMAIL/" + name));
    ::unlink((dir_ / "DATA/INTERNET.DAT").c_str());
    for (int k = 1; k <= 3; ++k)
      if (k != c.n) msg(k, "1");
    c.make(dir_ / ("NETMAIL/" + std::string(c.name)));
    const std::string special = dir_ / "NETMAIL/" + c.name;
    const std::string before = entry(special);
    test::Child child{dir_.path};
    child.deadline_ms = 10000;
    const test::Outcome o = test::run_ptk(child);
    EXPECT_FALSE(o.timed_out);
    EXPECT_EQ(show(o.out), show(not_regular(c.n)));
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(netmail(), std::vector<std::string>{c.name});
    EXPECT_EQ(show(delivered()), show(test::delivery(1) + test::delivery(1)));
    EXPECT_EQ(entry(special), before);
    EXPECT_EQ(show(test::slurp(dir_ / "elsewhere/7.MSG")), show(good));
  }
}

// Mail numbered at or above MAX_SEARCH is never tried: the sysop hears of it
// after the scan.
TEST_F(Board, MessagesPastTheThresholdAreCounted) {
  users(kUsers);
  struct Case {
    const char* what;
    std::string max_search;
    std::vector<std::string> names;  // messages to user 1
    std::string out;
    std::vector<std::string> left;
  } cases[] = {
      {"the example", "10", {"3.MSG", "10.MSG", "12.MSG", "012.MSG", "99.msg"}, past_threshold(3, 10),
       {"012.MSG", "10.MSG", "12.MSG", "99.msg"}},
      {"all below", "10", {"1.MSG", "9.MSG"}, "", {}},
      {"only the threshold itself", "10", {"9.MSG", "10.MSG"}, past_threshold(1, 10), {"10.MSG"}},
      {"none of them numbers", "10",
       {"0.MSG", "00.MSG", "010.MSG", "+10.MSG", "-10.MSG", "1e2.MSG", "10.MS", "10.MSG.BAK", "10 .MSG", "X10.MSG",
        "10.MSGX", "10"},
       "",
       {"+10.MSG", "-10.MSG", "0.MSG", "00.MSG", "010.MSG", "10", "10 .MSG", "10.MS", "10.MSG.BAK", "10.MSGX",
        "1e2.MSG", "X10.MSG"}},
      {"any case, any size", "10", {"10.msg", "11.Msg", "99999999999999999999.MSG"}, past_threshold(3, 10),
       {"10.msg", "11.Msg", "99999999999999999999.MSG"}},
      {"a larger threshold", "300", {"299.MSG", "300.MSG", "301.MSG", "1000.MSG"}, past_threshold(3, 300),
       {"1000.MSG", "300.MSG", "301.MSG"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : netmail()) ::unlink((dir_ / ("NETMAIL/" + name)).c_str());
    ::unlink((dir_ / "DATA/INTERNET.DAT").c_str());
    config(c.max_search);
    for (const std::string& name : c.names)
      test::spit(dir_ / ("NETMAIL/" + name),
                 board::message("Gateway", "1", "Subj", "Date", board::gateway_text({"Hello"})));
    const test::Outcome o = run();
    EXPECT_EQ(show(o.out), show(c.out));
    EXPECT_EQ(o.status, c.out.empty() ? 0 : 1);
    EXPECT_EQ(netmail(), c.left);
    const std::size_t tossed = c.names.size() - c.left.size();
    std::string expected;
    for (std::size_t k = 0; k < tossed; ++k) expected += test::delivery(1);
    EXPECT_EQ(show(delivered()), show(expected));
  }

  // After whatever the scan itself reported.
  for (const std::string& name : netmail()) ::unlink((dir_ / ("NETMAIL/" + name)).c_str());
  config("10");
  msg(5, "300");
  msg(10, "1");
  const test::Outcome o = run();
  EXPECT_EQ(show(o.out), show("\r\n\rNETMAIL 5.MSG is for WWIV user number 300, whom USER.LST does not have (nor "
                              "could INTERNET.DAT carry that number): left in place.\r\n\r" +
                              past_threshold(1, 10)));
  EXPECT_EQ(o.status, 1);
}

// The exit status: 1 when the run failed or printed anything at level 0,
// 0 only when there was nothing to tell.
TEST(ExitStatus, OneWheneverSomethingWasReported) {
  struct Case {
    const char* what;
    std::function<void(test::TempDir&)> make;  // on a board with NETMAIL\, DATA\ and USER.LST
    int status;
  } cases[] = {
      {"clean delivery", [](test::TempDir& d) { two_messages(d / "NETMAIL"); }, 0},
      {"nothing to toss", [](test::TempDir&) {}, 0},
      {"nobody of that name",
       [](test::TempDir& d) {
         test::spit(d / "NETMAIL/1.MSG", board::message("G", "nobody.here", "S", "D", board::gateway_text({"x"})));
       },
       0},
      {"USER.LST missing, mail by number only",
       [](test::TempDir& d) {
         ::unlink((d / "DATA/USER.LST").c_str());
         test::spit(d / "NETMAIL/1.MSG", board::message("G", "2", "S", "D", board::gateway_text({"x"})));
       },
       0},
      {"USER.LST missing, mail by name",
       [](test::TempDir& d) {
         ::unlink((d / "DATA/USER.LST").c_str());
         two_messages(d / "NETMAIL");
       },
       1},
      {"USER.LST a directory",
       [](test::TempDir& d) {
         ::unlink((d / "DATA/USER.LST").c_str());
         board::make_dir(d / "DATA/USER.LST");
         two_messages(d / "NETMAIL");
       },
       1},
      {"user number 300",
       [](test::TempDir& d) {
         test::spit(d / "NETMAIL/1.MSG", board::message("G", "300", "S", "D", board::gateway_text({"x"})));
       },
       1},
      {"a message that is a directory",
       [](test::TempDir& d) {
         two_messages(d / "NETMAIL");
         board::make_dir(d / "NETMAIL/3.MSG");
       },
       1},
      {"mail past the threshold",
       [](test::TempDir& d) {
         test::spit(d / "NETMAIL/10.MSG", board::message("G", "1", "S", "D", board::gateway_text({"x"})));
       },
       1},
      {"a piece of a record cut off INTERNET.DAT",
       [](test::TempDir& d) {
         test::spit(d / "DATA/INTERNET.DAT", test::delivery(2).substr(0, 40));
         two_messages(d / "NETMAIL");
       },
       1},
      {"INTERNET.DAT cannot be opened",
       [](test::TempDir& d) {
         board::make_dir(d / "DATA/INTERNET.DAT");
         two_messages(d / "NETMAIL");
       },
       1},
      {"no PTK.CFG", [](test::TempDir& d) { ::unlink((d / "PTK.CFG").c_str()); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    board::make_dir(dir / "NETMAIL");
    board::make_dir(dir / "DATA");
    test::spit(dir / "DATA/USER.LST", board::user_lst(kUsers, 1024));
    test::spit(dir / "PTK.CFG", board::cfg("NETMAIL\\", "DATA\\", "10", "Test BBS", "1024", "500"));
    c.make(dir);
    const test::Outcome o = test::run_ptk({dir.path});
    EXPECT_EQ(o.status, c.status) << show(o.out);
    EXPECT_EQ(o.status, o.out.empty() ? 0 : 1) << show(o.out);  // at level 0, printed means told
  }
}

// --help and its DOS spellings, and --version: the answer, and PTK.CFG is not
// even opened.
class CommandLine : public Board {
 protected:
  void SetUp() override {
    Board::SetUp();
    users(kUsers);
    fresh();
  }
  // Mail waiting and no INTERNET.DAT, whatever a run before did.
  void fresh() {
    ::unlink((dir_ / "DATA/INTERNET.DAT").c_str());
    msg(1, "1");
    msg(2, "dark.star");
  }
};

// What the answers say is every program's test (command_line_test.cpp);
// here a board with mail waiting, and boards without a PTK.CFG to read.
TEST_F(CommandLine, HelpAndVersionTouchNothing) {
  const std::vector<std::vector<std::string>> asks = {{"--help"}, {"/?"}, {"-?"}, {"--version"}};
  for (const std::vector<std::string>& args : asks) {
    SCOPED_TRACE(args[0]);
    fresh();
    const auto before = tree(dir_.path);
    const test::Outcome o = run(args);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_TRUE(unchanged(before, tree(dir_.path)));

    // Where there is no PTK.CFG at all.
    test::TempDir empty;
    const test::Outcome e = test::run_ptk({empty.path, args});
    EXPECT_EQ(e.out.find("You must have PTK.CFG"), std::string::npos) << show(e.out);
    EXPECT_EQ(show(e.out), show(o.out));
    EXPECT_EQ(e.status, 0);
    EXPECT_TRUE(test::names_in(empty.path).empty());

    // A PTK.CFG that is a FIFO nobody writes: opening it would hang the run.
    test::TempDir fifo;
    ASSERT_EQ(::mkfifo((fifo / "PTK.CFG").c_str(), 0600), 0);
    test::Child child{fifo.path, args};
    child.deadline_ms = 10000;
    const test::Outcome f = test::run_ptk(child);
    EXPECT_FALSE(f.timed_out);
    EXPECT_EQ(f.status, 0);
  }
}

TEST_F(CommandLine, UnknownOptionIsRefusedOnStandardError) {
  for (const char* option : {"--xyz", "--dry-run", "--versions", "--helpme"}) {
    SCOPED_TRACE(option);
    fresh();
    const auto before = tree(dir_.path);
    const test::Outcome o = run({option});
    EXPECT_EQ(o.err, "ptk: unknown option " + std::string(option) + " (ptk --help lists them)\n");
    EXPECT_EQ(show(o.out), "");
    EXPECT_EQ(o.status, 2);
    EXPECT_TRUE(unchanged(before, tree(dir_.path)));
  }
}

}  // namespace
