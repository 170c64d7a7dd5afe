// SPDX-License-Identifier: Apache-2.0
// Whole runs of PTK on small boards: what it prints, what INTERNET.DAT holds
// and which messages stay, byte for byte.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ptk/options.h"
#include "tests/ptk/board_fixture.h"
#include "tests/test_programs.h"
#include "tests/test_support.h"
#include "tools/board_maker.h"

namespace {

using test::Board;
using test::exporting;
using test::kSearching;

using test::show;

TEST(DebugLevel, FromTheSecondAndThirdCharacter) {
  struct Case {
    std::vector<const char*> argv;
    int level;
  } cases[] = {
      {{"PTK"}, 0},         {{"PTK", "/D"}, 1},    {{"PTK", "-d"}, 1},   {{"PTK", "xD"}, 1},
      {{"PTK", "-D3"}, 3},  {{"PTK", "xd3"}, 3},   {{"PTK", "/D0"}, 1},  {{"PTK", "/DA"}, 17},
      {{"PTK", "/D12"}, 1}, {{"PTK", "D"}, 0},     {{"PTK", "/X"}, 0},   {{"PTK", "/3"}, 0},
      {{"PTK", ""}, 0},     {{"PTK", "/D\xFF"}, 207}, {{"PTK", "/D!"}, 1}, {{"PTK", "/D9", "/D2"}, 9},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ptk::read_options(static_cast<int>(c.argv.size()), c.argv.data()).debug, c.level)
        << (c.argv.size() > 1 ? c.argv[1] : "(none)");
}

// The long options are taken only under their whole names, in the order
// given; the first wrong one ends the reading.  A value given apart is the
// next argument, whatever it looks like; "--" is no end of the options but
// an option nobody knows; the DOS help asks anywhere.
enum class Action { toss, check, help, version, refuse };

Action action_of(const ptk::Options& o) {
  switch (o.asked.what) {
    case cli::Asked::What::help: return Action::help;
    case cli::Asked::What::version: return Action::version;
    case cli::Asked::What::refused: return Action::refuse;
    case cli::Asked::What::run: break;
  }
  return o.check ? Action::check : Action::toss;
}

TEST(Options, WholeNamesInOrder) {
  const std::string kLists = " (ptk --help lists the options)\n";
  struct Case {
    std::vector<const char*> argv;
    Action action;
    std::string unknown = {};  // the option refused as unknown
    std::string refusal = {};  // or else the line that refuses
    int level = 0;
  } cases[] = {
      {{"PTK", "--check", "/D2"}, Action::check, {}, {}, 2},
      {{"PTK", "/D2", "--che"}, Action::refuse, "--che"},
      {{"PTK", "--vers"}, Action::refuse, "--vers"},
      {{"PTK", "--help=x"}, Action::refuse, "--help=x"},
      {{"PTK", "--check=x"}, Action::refuse, "--check=x"},
      {{"PTK", "--", "--help"}, Action::refuse, "--"},
      {{"PTK", "--help", "--bogus"}, Action::help},
      {{"PTK", "--bogus", "--help"}, Action::refuse, "--bogus"},
      {{"PTK", "/D1", "-?", "--bogus"}, Action::help},
      {{"PTK", "--bogus", "/?"}, Action::refuse, "--bogus"},
      {{"PTK", "--version", "--help"}, Action::version},
      {{"PTK", "--dri", "C=/x"}, Action::refuse, "--dri"},
      {{"PTK", "--dri=C=/x"}, Action::refuse, "--dri=C=/x"},
      {{"PTK", "--drive"}, Action::refuse, {}, "ptk: --drive takes X=DIR" + kLists},
      {{"PTK", "--drive", "--check"}, Action::refuse, {}, "ptk: --drive takes X=DIR, not --check" + kLists},
      {{"PTK", "--drive", "-?"}, Action::refuse, {}, "ptk: --drive takes X=DIR, not -?" + kLists},
      {{"PTK", "--drive", "C=/x", "/D3"}, Action::toss, {}, {}, 3},
      {{"PTK", "--drive=C=/x", "--check"}, Action::check},
      {{"PTK", "--drive=", "--check"}, Action::refuse, {}, "ptk: --drive takes X=DIR, not " + kLists},
      {{"PTK", "--text"}, Action::refuse, {}, "ptk: --text takes gateway or fido" + kLists},
      {{"PTK", "--text="}, Action::refuse, {}, "ptk: --text takes gateway or fido, not " + kLists},
      {{"PTK", "--text", "/D1"}, Action::refuse, {}, "ptk: --text takes gateway or fido, not /D1" + kLists},
      {{"PTK", "--tex", "fido"}, Action::refuse, "--tex"},
      {{"PTK", "--text", "fido", "/D1", "/D2"}, Action::toss, {}, {}, 1},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const char* a : c.argv) line += std::string(" ") + a;
    SCOPED_TRACE(line);
    const ptk::Options o = ptk::read_options(static_cast<int>(c.argv.size()), c.argv.data());
    EXPECT_EQ(action_of(o), c.action);
    EXPECT_EQ(o.asked.unknown, c.unknown);
    if (c.unknown.empty()) {
      EXPECT_EQ(o.asked.refusal, c.refusal);
    } else {
      EXPECT_EQ(o.asked.refusal, "ptk: unknown option " + c.unknown + " (ptk --help lists them)\n");
      EXPECT_EQ(o.asked.status, 2);
    }
    if (c.action == Action::toss || c.action == Action::check) {
      EXPECT_EQ(o.debug, c.level);
    }
  }
}

TEST_F(Board, LevelOneExample) {
  config("4");
  std::vector<board::User> list(12, {"SOMEONE", "ELSE"});
  list[11] = {"QUIET ONE", "JOHN SMITH"};
  users(list);
  msg(2, "john.smith");
  const test::Outcome o = run({"/D1"});
  EXPECT_EQ(show(o.out), show("\r\n\rDebugging information activated.  Level 1\r\n\r" "." "." + kSearching +
                              exporting(2, 12) + "."));
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.status, 0);
  EXPECT_TRUE(netmail().empty());
  EXPECT_EQ(show(delivered()), show(test::delivery(12)));
}

TEST_F(Board, WorkedRecordOnDiskAndSilentAtLevelZero) {
  users({{"A", "B"}});
  msg(7, "12", "Gateway", std::string(28, 'k') + test::hex("48 69 0D 42 79 65 0D 00"));
  test::spit(dir_ / "DATA/INTERNET.DAT", "old\x1A");  // kept whole, Ctrl-Z and all
  const test::Outcome o = run();
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.status, 0);
  // The text Hi CR Bye CR NUL, as the record carries it.
  const std::string text = test::hex("48 69 0D 0D 0A 42 79 65 0D 0D 0A 0D 0A");
  EXPECT_EQ(show(delivered()), show("old\x1A" + oracle::expected_record(12, "Gateway", text)));
  EXPECT_TRUE(netmail().empty());
}

TEST_F(Board, LevelTwoShowsHeadersAndEveryRecordExamined) {
  config("3");
  users({{"FIRST", "ONE"}, {"Dark Star", "Robin Hood"}});
  msg(1, "Robin.Hood", "alice@example.org");
  const test::Outcome o = run({"-d2"});
  EXPECT_EQ(show(o.out), show(std::string("\r\n\rDebugging information activated.  Level 2\r\n\r.") +
                              "\r\n\rSUBJECT:Subj\r\n\rTOUSER:Robin.Hood\r\n\rFROMUSER:alice@example.org\r\n\rTIME:Date\r\n\r" +
                              kSearching + "\rALIAS: FIRST  REALN: ONE USERN: 1" +
                              "\rALIAS: Dark Star  REALN: Robin Hood USERN: 2" + exporting(1, 2) + "."));
}

TEST_F(Board, NotFoundStaysAndIsTriedAgainEveryRun) {
  users({{"SOMEONE", "ELSE"}});
  msg(3, "nobody.here");
  for (int i = 0; i < 2; ++i) {
    const test::Outcome o = run({"/D1"});
    EXPECT_EQ(show(o.out), show("\r\n\rDebugging information activated.  Level 1\r\n\r..." + kSearching + "......"));
    EXPECT_EQ(netmail(), std::vector<std::string>{"3.MSG"});
  }
  EXPECT_FALSE(test::exists(dir_ / "DATA/INTERNET.DAT"));
}

TEST_F(Board, MissingUserListIsReportedForEveryNameAtEveryLevel) {
  msg(1, "john.smith");
  msg(2, "5");  // a number needs no list
  msg(3, "mary");
  const test::Outcome o = run();
  const std::string missing = "\r\n\rDATA\\USER.LST (WWIV User File) could NOT be found.\r\n\r"
                              "\r\n\rUSER.LST: No such file or directory\r\n\r";
  EXPECT_EQ(show(o.out), show(missing + missing));
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(netmail(), (std::vector<std::string>{"1.MSG", "3.MSG"}));
  EXPECT_EQ(show(delivered()), show(test::delivery(5)));
}

// The refusals of PTK.CFG are one table, in sysop_test.cpp; here the
// longest directories that are accepted, and a PTK.CFG that is not there.
TEST_F(Board, LongestDirectoriesAndMissingConfiguration) {
  // The longest that fit, each with its backslash.
  board::make_dir(dir_ / std::string(69, 'N'));
  board::make_dir(dir_ / std::string(66, 'D'));
  config("300", "500", std::string(69, 'N') + "\\", std::string(66, 'D') + "\\");
  // Every number from 1 to 299 tried, and none there.
  EXPECT_EQ(run({"/D1"}).out, "\r\n\rDebugging information activated.  Level 1\r\n\r" + std::string(299, '.'));

  ::unlink((dir_ / "PTK.CFG").c_str());
  const test::Outcome o = run({"/D1"});
  EXPECT_EQ(show(o.out), show("\r\n\rDebugging information activated.  Level 1\r\n\r"
                              "\r\n\rYou must have PTK.CFG in the current directory.\r\n\r\n\r"
                              "\r\n\rPTK.CFG: No such file or directory\r\n\r"));
  EXPECT_EQ(o.status, 1);
}

// A PTK.CFG that is there but cannot be read is not called missing, and is
// never read as empty values: the run names it and the reason, and ends.
TEST_F(Board, ConfigurationThatCannotBeRead) {
  permissions_matter();
  users({{"A", "B"}});
  msg(1, "1");
  struct Case {
    const char* what;
    void (*make)(const std::string& cfg);
    std::string out;
  } cases[] = {
      {"no read permission", [](const std::string& cfg) { ::chmod(cfg.c_str(), 0); },
       "\r\n\r\n\r PTK.CFG could not be read: Permission denied!\a\r\n\r"},
      {"a directory",
       [](const std::string& cfg) {
         ::unlink(cfg.c_str());
         ::mkdir(cfg.c_str(), 0777);
       },
       "\r\n\r\n\r PTK.CFG could not be read: Is a directory!\a\r\n\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string cfg = dir_ / "PTK.CFG";
    ::rmdir(cfg.c_str());
    config("10");
    ::chmod(cfg.c_str(), 0666);
    c.make(cfg);
    const test::Outcome o = run();
    EXPECT_EQ(show(o.out), show(c.out));
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(netmail(), std::vector<std::string>{"1.MSG"});
    EXPECT_FALSE(test::exists(dir_ / "DATA/INTERNET.DAT"));
  }
}

TEST_F(Board, ScanTriesOneToMaxSearchMinusOne) {
  config("2");
  msg(1, "1");
  msg(2, "1");
  EXPECT_EQ(show(run({"/D"}).out),
            show("\r\n\rDebugging information activated.  Level 1\r\n\r." + exporting(1, 1) +
                 "\r\n\rNETMAIL holds 1 message(s) numbered 2 or above, past the maximum search threshold: "
                 "raise it in PTK.CFG.\r\n\r"));
  EXPECT_EQ(netmail(), std::vector<std::string>{"2.MSG"});
  // A netmail directory that is not there is no empty one: the run is refused.
  config("300", "500", "NOWHERE\\");
  const test::Outcome o = run();
  EXPECT_EQ(show(o.out), show("\r\n\r\n\r The netmail directory NOWHERE\\ (NOWHERE) cannot be used: No such file or "
                              "directory!\a\r\n\r"));
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(netmail(), std::vector<std::string>{"2.MSG"});
}

TEST_F(Board, InternetDatThatCannotBeOpened) {
  // For the first message: nothing is delivered, every message stays.
  board::make_dir(dir_ / "DATA/INTERNET.DAT");
  msg(1, "3");
  msg(2, "4");
  test::Outcome o = run({"/D1"});
  EXPECT_EQ(show(o.out), show("\r\n\rDebugging information activated.  Level 1\r\n\r." + exporting(1, 3) +
                              "\r\n\r\n\rError Creating/Opening INTERNET.DAT!!!\r\n\r"
                              "\r\n\rINTERNET.DAT: Is a directory\r\n\r"));
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(netmail(), (std::vector<std::string>{"1.MSG", "2.MSG"}));
}

TEST_F(Board, InternetDatThatFailsForALaterMessage) {
  // USER.LST is a pipe that this test feeds: PTK waits on it during the
  // lookup for 2.MSG, after 1.MSG is delivered; meanwhile INTERNET.DAT
  // becomes a directory, so the open for 2.MSG fails.
  ASSERT_EQ(::mkfifo((dir_ / "DATA/USER.LST").c_str(), 0600), 0);
  msg(1, "3");
  msg(2, "john.smith");
  msg(3, "4");
  test::Running ptk = test::start_ptk({dir_.path, {"/D1"}});
  const int fifo = ::open((dir_ / "DATA/USER.LST").c_str(), O_WRONLY);
  ASSERT_GE(fifo, 0);
  const std::string first = test::slurp(dir_ / "DATA/INTERNET.DAT");
  ASSERT_EQ(::unlink((dir_ / "DATA/INTERNET.DAT").c_str()), 0);
  board::make_dir(dir_ / "DATA/INTERNET.DAT");
  const std::string lst = board::user_lst({{"QUIET ONE", "JOHN SMITH"}}, 1024);
  ASSERT_EQ(::write(fifo, lst.data(), lst.size()), static_cast<ssize_t>(lst.size()));
  ::close(fifo);
  const test::Outcome o = ptk.finish();
  EXPECT_EQ(show(o.out), show("\r\n\rDebugging information activated.  Level 1\r\n\r." + exporting(1, 3) + "." +
                              kSearching + exporting(2, 1) + "\r\n\r\n\rError Creating/Opening INTERNET.DAT!!!\r\n\r"
                              "\r\n\rINTERNET.DAT: Is a directory\r\n\r"));
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(netmail(), (std::vector<std::string>{"2.MSG", "3.MSG"}));
  EXPECT_EQ(show(first), show(test::delivery(3)));
}

std::string cannot_carry(int msg, const std::string& user) {
  return "\r\n\rNETMAIL " + std::to_string(msg) + ".MSG is for WWIV user number " + user +
         ", which INTERNET.DAT cannot carry: left in place.\r\n\r";
}

// The same for a number nobody in USER.LST has: that is said first.
std::string no_such_user(int msg, const std::string& user) {
  return "\r\n\rNETMAIL " + std::to_string(msg) + ".MSG is for WWIV user number " + user +
         ", whom USER.LST does not have (nor could INTERNET.DAT carry that number): left in place.\r\n\r";
}

// The record holds the user number in one byte: 1 to 255 are delivered,
// every other number waits, told even at level 0.
TEST_F(Board, UserNumberBoundaries) {
  users({{"SOMEONE", "ELSE"}});
  struct Case {
    const char* to;
    std::string out;  // at level 0
    int user_byte;    // the record's first byte; -1: nothing delivered, the message stays
  } cases[] = {
      {"0", "", -1},  // not a number, and no such name
      {"1", "", 1},
      {"255", "", 255},
      {"256", no_such_user(1, "256"), -1},
      {"-1", no_such_user(1, "-1"), -1},
      {"32767", no_such_user(1, "32767"), -1},
      {"65535", no_such_user(1, "-1"), -1},  // read as -1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("to ") + c.to);
    ::unlink((dir_ / "DATA/INTERNET.DAT").c_str());
    msg(1, c.to);
    const test::Outcome o = run();
    EXPECT_EQ(show(o.out), show(c.out));
    EXPECT_EQ(o.status, c.out.empty() ? 0 : 1);
    if (c.user_byte < 0) {
      EXPECT_EQ(netmail(), std::vector<std::string>{"1.MSG"});
      EXPECT_FALSE(test::exists(dir_ / "DATA/INTERNET.DAT"));
    } else {
      EXPECT_TRUE(netmail().empty());
      EXPECT_EQ(show(delivered()), show(test::delivery(c.user_byte)));
    }
  }
}

TEST_F(Board, UserNumbersTheRecordCannotCarryStayAndTheScanGoesOn) {
  users(std::vector<board::User>(300, board::User{"SOMEONE", "ELSE"}));  // user 300 is there
  msg(1, "-3");
  msg(2, "300");
  msg(3, "255");
  const test::Outcome o = run({"/D1"});
  EXPECT_EQ(show(o.out), show("\r\n\rDebugging information activated.  Level 1\r\n\r." + no_such_user(1, "-3") + "." +
                              cannot_carry(2, "300") + "." + exporting(3, 255) + "......"));
  EXPECT_EQ(netmail(), (std::vector<std::string>{"1.MSG", "2.MSG"}));
  EXPECT_EQ(show(delivered()), show(test::delivery(255)));
  // At level 0 too: the sysop must hear of mail that cannot be delivered.
  EXPECT_EQ(show(run().out), show(no_such_user(1, "-3") + cannot_carry(2, "300")));
}

// A USER.LST that cannot be opened tells nothing of who is in it: a
// number the record cannot carry is told as that, never as nobody's.
TEST_F(Board, NumberPastTheRecordWithoutAUserListIsNotCalledNobodys) {
  ::unlink((dir_ / "DATA/USER.LST").c_str());
  msg(1, "300");
  const test::Outcome o = run();
  EXPECT_EQ(show(o.out), show(cannot_carry(1, "300")));
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(netmail(), std::vector<std::string>{"1.MSG"});
}

TEST_F(Board, UnreadableMessageIsReportedAndTheScanGoesOn) {
  board::make_dir(dir_ / "NETMAIL/2.MSG");
  msg(3, "1");
  const test::Outcome o = run();
  EXPECT_EQ(show(o.out), show("\r\n\rNETMAIL 2.MSG is not a regular file: left in place.\r\n\r"));
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(netmail(), std::vector<std::string>{"2.MSG"});
  EXPECT_EQ(show(delivered()), show(test::delivery(1)));
}

TEST_F(Board, WriteFailureLeavesInternetDatAsItWas) {
  msg(1, "1");
  msg(2, "2", "Gateway", board::gateway_text({std::string(5000, 'x')}));
  test::spit(dir_ / "DATA/INTERNET.DAT", "earlier");
  const test::Outcome o = test::run_ptk({dir_.path, {}, {}, 4096});
  EXPECT_EQ(show(o.out), show("\r\n\r\n\rError Writing INTERNET.DAT!!!\r\n\r\r\n\rINTERNET.DAT: File too large\r\n\r"));
  EXPECT_EQ(o.status, 1);
  // 1.MSG's record, whole, and nothing of 2.MSG's.
  EXPECT_EQ(show(delivered()), show("earlier" + test::delivery(1)));
  EXPECT_EQ(netmail(), std::vector<std::string>{"2.MSG"});
}

}  // namespace
