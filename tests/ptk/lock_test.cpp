// SPDX-License-Identifier: Apache-2.0
// Two runs at once on one netmail directory: cron may start a run while the
// last is still going, and no message may be delivered twice for it.  And
// two runs on two netmail directories that deliver into one INTERNET.DAT.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/ptk/board_fixture.h"

namespace {

using test::Board;
using test::show;

TEST_F(Board, SecondRunFindsTheLockAndTouchesNothing) {
  // The first run waits in the lookup on USER.LST, a pipe this test feeds,
  // holding its lock; the second starts meanwhile.
  ASSERT_EQ(::mkfifo((dir_ / "DATA/USER.LST").c_str(), 0600), 0);
  msg(1, "john.smith");
  msg(2, "3");
  test::Running first = test::start_ptk({dir_.path});
  const int fifo = ::open((dir_ / "DATA/USER.LST").c_str(), O_WRONLY);
  ASSERT_GE(fifo, 0);

  const test::Outcome second = run({"/D1"});
  EXPECT_EQ(show(second.out), show("\r\n\rDebugging information activated.  Level 1\r\n\r"
                                   "\r\n\rAnother PTK run is tossing this netmail directory: this run ends.\r\n\r"));
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(netmail(), (std::vector<std::string>{"1.MSG", "2.MSG"}));
  EXPECT_FALSE(test::exists(dir_ / "DATA/INTERNET.DAT"));

  const std::string lst = board::user_lst({{"QUIET ONE", "JOHN SMITH"}}, 1024);
  ASSERT_EQ(::write(fifo, lst.data(), lst.size()), static_cast<ssize_t>(lst.size()));
  ::close(fifo);
  const test::Outcome o = first.finish();
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.status, 0);
  EXPECT_TRUE(netmail().empty());
  EXPECT_TRUE(test::same_bytes(delivered(), test::delivery(1) + test::delivery(3)));

  // Once the first run has ended, the lock is free again.
  msg(3, "3");
  EXPECT_EQ(run().status, 0);
  EXPECT_TRUE(netmail().empty());
}

// A lock that cannot be had at all (a file system without locks, a
// directory that cannot be opened for it) keeps nothing apart: the run ends
// as when another run holds it, and says why, before it touches a message.
TEST_F(Board, RunThatCannotLockTheNetmailDirectoryTouchesNothing) {
  const std::string strace = test::find_program("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed";
  users({{"QUIET ONE", "JOHN SMITH"}});
  msg(1, "john.smith");
  for (const char* why : {"ENOLCK", "EBADF"}) {
    SCOPED_TRACE(why);
    test::Child c{dir_.path, {"/D1"}};
    const test::Outcome o =
        test::run_failing_calls(strace, test::kPtk, c, {dir_ / "NETMAIL"}, {std::string("flock:error=") + why});
    const std::string reason = std::string(why) == "ENOLCK" ? "No locks available" : "Bad file descriptor";
    EXPECT_EQ(show(o.out), show("\r\n\rDebugging information activated.  Level 1\r\n\r"
                                "\r\n\rThe netmail directory NETMAIL\\ (NETMAIL) cannot be locked against another run (" +
                                reason + "): this run ends.\r\n\r"));
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(netmail(), std::vector<std::string>{"1.MSG"});
    EXPECT_FALSE(test::exists(dir_ / "DATA/INTERNET.DAT"));
    EXPECT_FALSE(test::exists(dir_ / "DATA/INTENT.PTK"));
  }
  // With the lock to be had again, the message goes.
  EXPECT_EQ(run().status, 0);
  EXPECT_TRUE(netmail().empty());
}

TEST_F(Board, OverlappingRunsDeliverEachMessageOnce) {
  config("400");
  test::Expected expected;
  for (int n = 1; n <= 300; ++n) {
    const std::string body = board::gateway_text({"MSG " + std::to_string(n)});
    msg(n, std::to_string(n % 255 + 1), "G", body);
    expected[test::delivery(n % 255 + 1, "G", body)] = n;
  }
  std::vector<test::Running> runs;
  for (int i = 0; i < 4; ++i) runs.push_back(test::start_ptk({dir_.path}));
  int ended = 0, refused = 0;
  for (test::Running& r : runs) {
    const test::Outcome o = r.finish();
    (o.status == 0 ? ended : refused) += 1;
  }
  EXPECT_GE(ended, 1);
  EXPECT_EQ(ended + refused, 4);
  // Any run that was refused left its messages to the others or the next run.
  EXPECT_EQ(run().status, 0);
  const test::Tally t = test::tally(delivered(), expected);
  EXPECT_EQ(t.trailing, "");
  EXPECT_EQ(t.foreign, 0);
  EXPECT_EQ(t.times.size(), 300u);
  for (const auto& [n, times] : t.times) EXPECT_EQ(times, 1) << n;
  EXPECT_TRUE(netmail().empty());
}

TEST_F(Board, RunsOnTwoNetmailDirectoriesTakeTurnsAtOneInternetDat) {
  // A second board directory whose PTK.CFG sends its own netmail into our
  // data directory.
  board::make_dir(dir_ / "NETMAIL2");
  board::make_dir(dir_ / "second");
  test::spit(dir_ / "second/PTK.CFG", board::cfg("..\\NETMAIL2\\", "..\\DATA\\", "50", "Test BBS", "1024", "500"));
  config("50");
  // Long records, so that one run's write is still going while the other
  // looks at the end of the file.
  const std::string long_text(2 << 20, 'x');
  test::Expected expected;
  for (int n = 1; n <= 40; ++n) {
    const std::string text = n % 2 ? long_text : "short";
    const std::string body = board::gateway_text({"MSG " + std::to_string(n), text});
    const std::string body2 = board::gateway_text({"MSG " + std::to_string(100 + n), text});
    msg(n, "1", "G", body);
    test::spit(dir_ / ("NETMAIL2/" + std::to_string(n) + ".MSG"), board::message("G", "2", "Subj", "Date", body2));
    expected[test::delivery(1, "G", body)] = n;
    expected[test::delivery(2, "G", body2)] = 100 + n;
  }
  test::Running first = test::start_ptk({dir_.path});
  test::Running second = test::start_ptk({dir_ / "second"});
  const test::Outcome o1 = first.finish();
  const test::Outcome o2 = second.finish();
  EXPECT_EQ(show(o1.out), "");  // neither took the other's record for a piece
  EXPECT_EQ(show(o2.out), "");
  EXPECT_EQ(o1.status, 0);
  EXPECT_EQ(o2.status, 0);

  const test::Tally t = test::tally(delivered(), expected);
  EXPECT_EQ(t.trailing, "");
  EXPECT_EQ(t.foreign, 0) << "records run into one another or cut";
  EXPECT_EQ(t.times.size(), 80u);
  for (const auto& [n, times] : t.times) EXPECT_EQ(times, 1) << n;
  EXPECT_TRUE(netmail().empty());
  EXPECT_TRUE(test::names_in(dir_ / "NETMAIL2").empty());
}

// INTERNET.DAT's turn is given up while the file is still open: unlocking
// a descriptor already closed unlocks nothing, or, had the number been
// taken again meanwhile, another file.  Seen in the calls the run makes.
TEST_F(Board, TurnAtInternetDatEndsBeforeTheFileIsClosed) {
  const std::string strace = test::find_program("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed";
  msg(1, "1");
  msg(2, "3");
  const std::string trace = dir_ / "trace";
  test::Child c{dir_.path};
  c.args = {"-f", "-qq", "-e", "trace=flock,close", "-o", trace, "--", test::kPtk};
  // LeakSanitizer cannot work under a tracer.
  c.env = {"ASAN_OPTIONS=detect_leaks=0"};
  const test::Outcome o = test::run_program(strace, c);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(netmail().empty());
  const std::string calls = test::slurp(trace);
  EXPECT_NE(calls.find("LOCK_UN"), std::string::npos) << calls;
  EXPECT_EQ(calls.find("EBADF"), std::string::npos) << calls;
}

}  // namespace
