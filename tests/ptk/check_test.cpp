// SPDX-License-Identifier: Apache-2.0
// ptk --check: what a run would do, told line by line, with the board left
// exactly as it was, even beside a run that holds the netmail directory.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/oracle/expected_record.h"
#include "tests/ptk/board_fixture.h"
#include "tests/test_support.h"

namespace {

using test::Board;

// Every file of the board tree, by path, with its bytes; directories too.
std::map<std::string, std::string> tree(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    const std::string rel = e.path().string().substr(root.size());
    if (e.is_symlink()) files[rel] = "-> " + std::filesystem::read_symlink(e.path()).string();
    else if (e.is_regular_file()) files[rel] = test::slurp(e.path().string());
    else files[rel] = e.is_directory() ? "(directory)" : "(other)";
  }
  return files;
}

// The output's lines, each CR LF (DOS text mode) taken off.
std::vector<std::string> lines(const std::string& out) {
  std::vector<std::string> all;
  std::size_t at = 0;
  while (at < out.size()) {
    std::size_t end = out.find("\r\n", at);
    if (end == std::string::npos) end = out.size();
    all.push_back(out.substr(at, end - at));
    at = end + 2;
  }
  return all;
}

bool has_line(const std::vector<std::string>& all, const std::string& line) {
  for (const std::string& l : all)
    if (l == line) return true;
  return false;
}

std::string joined(const std::vector<std::string>& all) {
  std::string s;
  for (const std::string& l : all) s += "  " + test::show(l) + "\n";
  return s;
}

TEST_F(Board, CheckTellsEachMessagesFateAndChangesNothing) {
  config("10", "500", "NETMAIL\\", "DATA\\");
  std::string lst = board::user_lst({{"SYSOP", "PAT OPERATOR"}, {"DARK STAR", "ROBIN HOOD"}}, 1024);
  lst += "short";  // not a whole record: a wrong record length would show so
  test::spit(dir_ / "DATA/USER.LST", lst);
  // Two records and a piece of a third, from a run that was stopped.
  const std::string one = oracle::expected_record(1, "Gateway", "Hi\r\r\n");
  test::spit(dir_ / "DATA/INTERNET.DAT", one + one + one.substr(0, 30));
  msg(1, "robin.hood", "alice@example.org");
  msg(2, "2");
  msg(3, "nobody.here");
  msg(4, "300");
  ASSERT_EQ(::mkfifo((dir_ / "NETMAIL/5.MSG").c_str(), 0644), 0);
  msg(12, "sysop");
  msg(40, "sysop");
  const auto before = tree(dir_.path);

  const test::Outcome o = run({"--check"});
  const auto got = lines(o.out);
  EXPECT_EQ(o.status, 0) << o.out;
  EXPECT_EQ(o.err, "");
  for (const std::string& want : {
           std::string("  netmail directory   NETMAIL\\"),
           std::string("  data directory      DATA\\"),
           std::string("  maximum search      10"),
           std::string("  user record length  1024"),
           std::string("Netmail directory NETMAIL\\ is NETMAIL/: usable"),
           std::string("Data directory DATA\\ is DATA/: usable"),
           "USER.LST DATA/USER.LST: " + std::to_string(lst.size()) +
               " bytes, 3 whole records of 1024 bytes (record 0 and users 1 to 2)",
           std::string("  warning: its size is not a multiple of USER_REC_LEN 1024: is the record length right?"),
           "INTERNET.DAT DATA/INTERNET.DAT: " + std::to_string(2 * one.size() + 30) +
               " bytes, 2 whole records; may be appended to",
           std::string("  it ends in 30 bytes of a record from a run that was stopped: the next run cuts them off"),
           std::string("1.MSG from alice@example.org to robin.hood: delivered to user 2 (alias DARK STAR, real name ROBIN HOOD)"),
           std::string("2.MSG from Gateway to 2: delivered to user 2 (alias DARK STAR, real name ROBIN HOOD)"),
           std::string("3.MSG from Gateway to nobody.here: stays: nobody of that name"),
           std::string("4.MSG from Gateway to 300: stays: USER.LST has no user number 300 (nor could INTERNET.DAT "
                       "carry that number)"),
           std::string("5.MSG stays: not a regular file"),
           std::string("2 message(s) numbered 10 or above, past the maximum search threshold, are never tried"),
           std::string("A run would accept this configuration: 2 message(s) delivered, 3 left in place."),
       })
    EXPECT_TRUE(has_line(got, want)) << "missing: " << test::show(want) << "\nin:\n" << joined(got);
  EXPECT_EQ(tree(dir_.path), before);
}

TEST_F(Board, CheckOfARefusedConfigurationSaysWhyAndExitsOne) {
  config("10", "500", "NETMAIL\\", "DATA");
  users({{"A", "B"}});
  msg(1, "1");
  const auto before = tree(dir_.path);
  const test::Outcome o = run({"--check"});
  EXPECT_EQ(o.status, 1);
  const auto got = lines(o.out);
  EXPECT_TRUE(has_line(got, "\r The data directory in PTK.CFG must end with a backslash!\a")) << joined(got);
  EXPECT_TRUE(has_line(got, "A run would refuse this configuration.")) << joined(got);
  EXPECT_EQ(tree(dir_.path), before);
}

// Without USER.LST the listing says so once, in its own words; the lookup
// of each message adds nothing of a run's.
TEST_F(Board, CheckWithoutUserListPrintsOnlyItsOwnListing) {
  msg(1, "robin.hood");
  msg(2, "2");
  const test::Outcome o = run({"--check"});
  const auto got = lines(o.out);
  EXPECT_EQ(o.status, 0) << o.out;
  EXPECT_EQ(o.out.find("WWIV User File"), std::string::npos) << joined(got);
  bool told = false;
  for (const std::string& l : got) told = told || (l.starts_with("USER.LST DATA/USER.LST: cannot be opened: ") &&
                                                   l.ends_with("; messages by name wait"));
  EXPECT_TRUE(told) << joined(got);
  // Nobody was looked for, so nobody is not what it found.
  EXPECT_TRUE(has_line(got, "1.MSG from Gateway to robin.hood: stays: USER.LST cannot be opened: No such file or "
                            "directory"))
      << joined(got);
  EXPECT_TRUE(has_line(got, "2.MSG from Gateway to 2: delivered to user 2 (not in USER.LST)")) << joined(got);
}

TEST_F(Board, CheckNamesWhatMapsEachDrive) {
  board::make_dir(dir_ / "c/FD/NETMAIL");
  board::make_dir(dir_ / "d/DATA");
  config("10", "500", "C:\\FD\\NETMAIL\\", "D:\\DATA\\");
  const test::Outcome o = run({"--check", "--drive", "D=" + dir_.path + "/d"}, {"PTK_DRIVE_C=" + dir_.path + "/c"});
  const auto got = lines(o.out);
  EXPECT_EQ(o.status, 0) << o.out;
  EXPECT_TRUE(has_line(got, "Netmail directory C:\\FD\\NETMAIL\\ (drive C: mapped by PTK_DRIVE_C) is " + dir_.path +
                                "/c/FD/NETMAIL/: usable"))
      << joined(got);
  EXPECT_TRUE(has_line(got, "Data directory D:\\DATA\\ (drive D: mapped by --drive) is " + dir_.path + "/d/DATA/: usable"))
      << joined(got);
}

TEST_F(Board, CheckLocksNothingBesideARunningToss) {
  users({{"A", "B"}});
  msg(1, "1");
  // A run in progress holds the netmail directory.
  const int held = ::open((dir_ / "NETMAIL").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  const test::Outcome check = run({"--check"});
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_TRUE(has_line(lines(check.out), "1.MSG from Gateway to 1: delivered to user 1 (alias A, real name B)"))
      << check.out;
  // ... while a real run is kept out.
  const test::Outcome toss = run();
  EXPECT_EQ(toss.status, 1);
  EXPECT_EQ(toss.out, "\r\n\rAnother PTK run is tossing this netmail directory: this run ends.\r\n\r");
  ::close(held);
  EXPECT_EQ(netmail(), std::vector<std::string>{"1.MSG"});
}

// What the reading of PTK.CFG makes of a hand edit's slips, each told with
// its line; the values shown are the ones a run takes.
TEST_F(Board, CheckTellsWhatTheReadingMakesOfHandEdits) {
  users({{"A", "B"}});
  struct Case {
    const char* what;
    std::string cfg;
    std::vector<std::string> told;  // lines of the output, each whole
  } cases[] = {
      {"letters for digits",
       "NETMAIL\\\r\nDATA\\\r\n3OO\r\nBBS\r\n1O24\r\n5OO\r\n",
       {"  PTK.CFG line 3: the maximum search threshold \"3OO\" is read as 3: the number ends before \"OO\"",
        "  PTK.CFG line 5: the user record length \"1O24\" is read as 1: the number ends before \"O24\"",
        "  PTK.CFG line 6: the maximum number of users \"5OO\" is read as 5: the number ends before \"OO\""}},
      {"a number too big and one without digits",
       "NETMAIL\\\r\nDATA\\\r\n65538\r\nBBS\r\nstock\r\n500\r\n",
       {"  PTK.CFG line 3: the maximum search threshold \"65538\" is read as 2: a number holds 16 bits",
        "  PTK.CFG line 5: the user record length \"stock\" has no digits where a run reads them: it is read as 0"}},
      {"four lines",
       "NETMAIL\\\r\nDATA\\\r\n300\r\nBBS\r\n",
       {"  PTK.CFG has no line 5 for the user record length: a run reads it from line 3 again, as 300",
        "  PTK.CFG has no line 6 for the maximum number of users: a run reads it from line 3 again, as 300"}},
      {"two lines",
       "NETMAIL\\\r\nDATA\\\r\n",
       {"  PTK.CFG has no line 3 for the maximum search threshold: a run reads it as 0",
        "  PTK.CFG has no line 4 for the BBS name: a run takes it as empty",
        "  PTK.CFG has no line 5 for the user record length: a run reads it as 0"}},
      {"blanks after a backslash",
       "NETMAIL\\  \r\nDATA\\\r\n300\r\nBBS\r\n1024\r\n500\r\n",
       {"  PTK.CFG line 1: the netmail directory ends with 2 blank(s) after its backslash, which belong to it: a "
        "run refuses it"}},
      {"a line too long",
       std::string(79, 'N') + "\r\nDATA\\\r\n300\r\nBBS\r\n1024\r\n500\r\n",
       {"  PTK.CFG line 1: longer than 78 characters: its first 79 are the netmail directory, and the rest of the "
        "line is read as the next value",
        "  PTK.CFG line 2: the maximum search threshold \"DATA\\\" has no digits where a run reads them: it is read "
        "as 0"}},
  };
  for (const Case& c : cases) {
    test::spit(dir_ / "PTK.CFG", c.cfg);
    const auto got = lines(run({"--check"}).out);
    for (const std::string& line : c.told) EXPECT_TRUE(has_line(got, line)) << c.what << ": " << line << "\n" << joined(got);
  }
  // A file as setup writes it tells nothing of the kind.
  config("10");
  for (const std::string& line : lines(run({"--check"}).out)) EXPECT_EQ(line.find("PTK.CFG line"), std::string::npos) << line;
}

TEST_F(Board, CheckCountsOneRecordInTheSingular) {
  test::spit(dir_ / "DATA/USER.LST", std::string(1024, '\0'));  // record 0 alone
  test::spit(dir_ / "DATA/INTERNET.DAT", oracle::expected_record(1, "Gateway", "Hi\r\r\n"));
  const auto got = lines(run({"--check"}).out);
  EXPECT_TRUE(has_line(got, "USER.LST DATA/USER.LST: 1024 bytes, 1 whole record of 1024 bytes (record 0 only)"))
      << joined(got);
  bool one = false;
  for (const std::string& l : got) one |= l.starts_with("INTERNET.DAT ") && l.find(" bytes, 1 whole record; ") != std::string::npos;
  EXPECT_TRUE(one) << joined(got);
}

}  // namespace
