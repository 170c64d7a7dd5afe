// Two runs at once on one netmail directory: cron may start a run while the
// last is still going, and no message may be delivered twice for it.  And
// two runs on two netmail directories that deliver into one INTERNET.DAT.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "common/delivery_record.h"
#include "tests/board_fixture.h"

namespace {

using test::Board;
using test::show;

// The message number each record was made from: its text says "MSG n".
std::map<int, int> deliveries(const std::string& dat, std::string& trailing) {
  std::map<int, int> count;
  for (const board::Record& r : board::parse_records(dat, trailing)) {
    const auto at = r.text.find("MSG ");
    if (at != std::string::npos) ++count[std::stoi(r.text.substr(at + 4))];
  }
  return count;
}

TEST_F(Board, SecondRunFindsTheLockAndTouchesNothing) {
  // The first run waits in the lookup on USER.LST, a pipe this test feeds,
  // holding its lock; the second starts meanwhile.
  ASSERT_EQ(::mkfifo((dir_ / "DATA/USER.LST").c_str(), 0600), 0);
  msg(1, "john.smith");
  msg(2, "3");
  int out_fd, err_fd;
  const int first = test::start_ptk({dir_.path, {}, {}, -1}, out_fd, err_fd);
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
  const test::Outcome o = test::finish(first, out_fd, err_fd);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.status, 0);
  EXPECT_TRUE(netmail().empty());

  // Once the first run has ended, the lock is free again.
  msg(3, "3");
  EXPECT_EQ(run().status, 0);
  EXPECT_TRUE(netmail().empty());
}

TEST_F(Board, OverlappingRunsDeliverEachMessageOnce) {
  config("400");
  for (int n = 1; n <= 300; ++n) msg(n, std::to_string(n % 255 + 1), "G", board::gateway_text({"MSG " + std::to_string(n)}));
  std::vector<int> pids, outs, errs;
  for (int i = 0; i < 4; ++i) {
    int out_fd, err_fd;
    pids.push_back(test::start_ptk({dir_.path, {}, {}, -1}, out_fd, err_fd));
    outs.push_back(out_fd);
    errs.push_back(err_fd);
  }
  int ended = 0, refused = 0;
  for (std::size_t i = 0; i < pids.size(); ++i) {
    const test::Outcome o = test::finish(pids[i], outs[i], errs[i]);
    (o.status == 0 ? ended : refused) += 1;
  }
  EXPECT_GE(ended, 1);
  EXPECT_EQ(ended + refused, 4);
  // Any run that was refused left its messages to the others or the next run.
  EXPECT_EQ(run().status, 0);
  std::string trailing;
  const auto count = deliveries(delivered(), trailing);
  EXPECT_EQ(trailing, "");
  EXPECT_EQ(count.size(), 300u);
  for (const auto& [n, times] : count) EXPECT_EQ(times, 1) << n;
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
  for (int n = 1; n <= 40; ++n) {
    const std::string text = n % 2 ? long_text : "short";
    msg(n, "1", "G", board::gateway_text({"MSG " + std::to_string(n), text}));
    test::spit(dir_ / ("NETMAIL2/" + std::to_string(n) + ".MSG"),
               board::message("G", "2", "Subj", "Date", board::gateway_text({"MSG " + std::to_string(100 + n), text})));
  }
  int out1, err1, out2, err2;
  const int first = test::start_ptk({dir_.path, {}, {}, -1}, out1, err1);
  const int second = test::start_ptk({dir_ / "second", {}, {}, -1}, out2, err2);
  const test::Outcome o1 = test::finish(first, out1, err1);
  const test::Outcome o2 = test::finish(second, out2, err2);
  EXPECT_EQ(show(o1.out), "");  // neither took the other's record for a piece
  EXPECT_EQ(show(o2.out), "");
  EXPECT_EQ(o1.status, 0);
  EXPECT_EQ(o2.status, 0);

  std::string trailing;
  const std::string dat = delivered();
  const auto count = deliveries(dat, trailing);
  EXPECT_EQ(trailing, "");
  EXPECT_EQ(count.size(), 80u);
  for (const auto& [n, times] : count) EXPECT_EQ(times, 1) << n;
  for (const board::Record& r : board::parse_records(dat, trailing))
    EXPECT_EQ(r.text.find(record::kOpening, 1), std::string::npos) << "two records run into one";
  EXPECT_TRUE(netmail().empty());
  EXPECT_TRUE(test::names_in(dir_ / "NETMAIL2").empty());
}

}  // namespace
