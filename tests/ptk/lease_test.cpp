// SPDX-License-Identifier: Apache-2.0
// A message another program is still writing in place (a tosser, a mailer
// in DOSBox) under no lock PTK knows: a run leaves it for the next, whether
// the writer had it open when the run came by or opens it while the run
// reads it; and where the message cannot be leased, a run goes on as
// without.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <string>
#include <vector>

#include "tests/ptk/board_fixture.h"

namespace {

using test::Board;
using test::show;

const std::string kStillWritten = "\r\n\rNETMAIL 1.MSG is still being written: left for the next run.\r\n\r";

// A child process writing a message in place: it opens the file for
// appending, tells so, and on go() writes `rest` and closes it.  With
// `break_first` it first tries an open that does not wait, which starts the
// break of any lease on the file, and tells whether it was refused for it.
class Writer {
 public:
  Writer(const std::string& path, const std::string& rest, bool break_first) {
    int to_child[2], from_child[2];
    if (::pipe2(to_child, O_CLOEXEC) != 0 || ::pipe2(from_child, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      auto tell = [&](char c) { (void)!::write(from_child[1], &c, 1); };
      if (break_first) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK);
        tell(fd < 0 && errno == EWOULDBLOCK ? 'b' : 'x');
        if (fd >= 0) ::close(fd);
      }
      const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
      tell(fd >= 0 ? 'o' : 'x');
      char go = 0;
      if (::read(to_child[0], &go, 1) != 1) ::_exit(2);
      const bool written = ::write(fd, rest.data(), rest.size()) == static_cast<ssize_t>(rest.size());
      ::_exit(written && ::close(fd) == 0 ? 0 : 1);
    }
    ::close(to_child[0]);
    ::close(from_child[1]);
    go_ = to_child[1];
    told_ = from_child[0];
  }
  ~Writer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (go_ >= 0) ::close(go_);
    if (told_ >= 0) ::close(told_);
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // What it tells next: 'b' the lease break began, 'o' the file is open,
  // 'x' a step failed; 0 when nothing came within `ms`.
  char next(int ms = 20000) {
    pollfd p = {told_, POLLIN, 0};
    char c = 0;
    if (::poll(&p, 1, ms) != 1 || ::read(told_, &c, 1) != 1) return 0;
    return c;
  }
  // Writes the rest and closes; whether it did so.
  bool finish() {
    const char go = 'g';
    if (::write(go_, &go, 1) != 1) return false;
    int status = 0;
    const bool ended = ::waitpid(pid_, &status, 0) == pid_;
    pid_ = -1;
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  int pid_ = -1;
  int go_ = -1, told_ = -1;
};

// Whether process `pid` comes to wait for a flock within `ms`, as
// /proc/locks shows its waiters.
bool waits_for_flock(int pid, int ms = 20000) {
  const std::string waiter = "-> FLOCK  ADVISORY  WRITE " + std::to_string(pid) + " ";
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    if (test::slurp("/proc/locks").find(waiter) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

std::string long_body() { return board::gateway_text({"Hello", std::string(20000, 'w'), "Bye"}); }

// The run after the writer has gone: quiet, and the message delivered whole.
void expect_delivered_whole(const test::Outcome& next, const std::vector<std::string>& netmail,
                            const std::string& delivered) {
  EXPECT_EQ(test::show(next.out), "");
  EXPECT_EQ(next.status, 0);
  EXPECT_TRUE(netmail.empty());
  EXPECT_TRUE(test::same_bytes(delivered, test::delivery(1, "Gateway", long_body())));
}

TEST_F(Board, MessageOpenForWritingIsLeftUntilItsWriterHasClosedIt) {
  users({{"QUIET ONE", "JOHN SMITH"}});
  const std::string whole = board::message("Gateway", "1", "Subj", "Date", long_body());
  const std::string part = whole.substr(0, whole.size() / 2);
  test::spit(dir_ / "NETMAIL/1.MSG", part);
  Writer writer(dir_ / "NETMAIL/1.MSG", whole.substr(part.size()), false);
  ASSERT_EQ(writer.next(), 'o');

  const test::Outcome quiet = run();
  EXPECT_EQ(show(quiet.out), "");
  EXPECT_EQ(quiet.status, 0);
  const test::Outcome told = run({"/D1"});
  EXPECT_NE(told.out.find(kStillWritten), std::string::npos) << show(told.out);
  EXPECT_EQ(told.out.find("EXPORTING"), std::string::npos) << show(told.out);
  EXPECT_EQ(told.status, 0);
  const test::Outcome check = run({"--check"});
  EXPECT_NE(check.out.find("1.MSG stays for now: it is being written (a run leaves it for the next)\r\n"),
            std::string::npos)
      << show(check.out);
  EXPECT_EQ(netmail(), std::vector<std::string>{"1.MSG"});
  EXPECT_TRUE(test::same_bytes(test::slurp(dir_ / "NETMAIL/1.MSG"), part));
  EXPECT_EQ(delivered(), "");

  ASSERT_TRUE(writer.finish());
  const test::Outcome next = run();
  expect_delivered_whole(next, netmail(), delivered());
}

TEST_F(Board, WriterThatOpensTheMessageDuringTheReadHasItLeft) {
  // The run waits in its lookup on USER.LST, a pipe this test feeds, with
  // the message open and leased; the writer comes meanwhile.
  ASSERT_EQ(::mkfifo((dir_ / "DATA/USER.LST").c_str(), 0600), 0);
  const std::string whole = board::message("Gateway", "john.smith", "Subj", "Date", long_body());
  const std::string part = whole.substr(0, whole.size() / 2);
  test::spit(dir_ / "NETMAIL/1.MSG", part);
  test::Running ptk = test::start_ptk({dir_.path, {"/D1"}});
  const int fifo = ::open((dir_ / "DATA/USER.LST").c_str(), O_WRONLY);
  ASSERT_GE(fifo, 0);
  Writer writer(dir_ / "NETMAIL/1.MSG", whole.substr(part.size()), true);
  ASSERT_EQ(writer.next(), 'b');  // the lease break has been signalled

  const std::string lst = board::user_lst({{"QUIET ONE", "JOHN SMITH"}}, 1024);
  ASSERT_EQ(::write(fifo, lst.data(), lst.size()), static_cast<ssize_t>(lst.size()));
  ::close(fifo);
  const test::Outcome o = ptk.finish();
  EXPECT_EQ(o.signal, 0);
  EXPECT_EQ(o.status, 0);
  EXPECT_NE(o.out.find(kStillWritten), std::string::npos) << show(o.out);
  EXPECT_EQ(delivered(), "");
  EXPECT_EQ(netmail(), std::vector<std::string>{"1.MSG"});

  // Given up, the lease lets the writer in; once it has done, the next run
  // delivers the message whole.
  ASSERT_EQ(writer.next(), 'o');
  ASSERT_TRUE(writer.finish());
  ::unlink((dir_ / "DATA/USER.LST").c_str());
  users({{"QUIET ONE", "JOHN SMITH"}});
  const test::Outcome next = run();
  expect_delivered_whole(next, netmail(), delivered());
}

TEST_F(Board, WriterThatComesAsTheRecordIsWrittenHasItTakenBack) {
  // The run has read the message and waits for its turn at INTERNET.DAT,
  // which this test holds; the writer comes meanwhile, and the record the
  // run then writes must go again.
  users({{"QUIET ONE", "JOHN SMITH"}});
  const std::string whole = board::message("Gateway", "1", "Subj", "Date", long_body());
  const std::string part = whole.substr(0, whole.size() / 2);
  test::spit(dir_ / "NETMAIL/1.MSG", part);
  const int dat = ::open((dir_ / "DATA/INTERNET.DAT").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(dat, 0);
  ASSERT_EQ(::flock(dat, LOCK_EX), 0);
  test::Running ptk = test::start_ptk({dir_.path, {"/D1"}});
  ASSERT_TRUE(waits_for_flock(ptk.pid()));
  Writer writer(dir_ / "NETMAIL/1.MSG", whole.substr(part.size()), true);
  ASSERT_EQ(writer.next(), 'b');
  // Unlocked, not just closed: the writer, forked meanwhile, shares it.
  ASSERT_EQ(::flock(dat, LOCK_UN), 0);
  ::close(dat);

  const test::Outcome o = ptk.finish();
  EXPECT_EQ(o.signal, 0);
  EXPECT_EQ(o.status, 0);
  EXPECT_NE(o.out.find(kStillWritten), std::string::npos) << show(o.out);
  EXPECT_EQ(show(delivered()), "");
  EXPECT_EQ(netmail(), std::vector<std::string>{"1.MSG"});
  EXPECT_EQ(pending_notes(), 0);  // no later run takes the message for delivered

  ASSERT_EQ(writer.next(), 'o');
  ASSERT_TRUE(writer.finish());
  const test::Outcome next = run();
  expect_delivered_whole(next, netmail(), delivered());
}

TEST_F(Board, MessageThatCannotBeLeasedIsTossedAsBefore) {
  // Run as nobody, a message of root's may be read but not leased.
  permissions_matter();
  if (::geteuid() != 0) GTEST_SKIP() << "needs a message owned by another user";
  users({{"QUIET ONE", "JOHN SMITH"}});
  msg(1, "1");
  msg(2, "john.smith");
  for (const char* name : {"NETMAIL/1.MSG", "NETMAIL/2.MSG"}) ASSERT_EQ(::chmod((dir_ / name).c_str(), 0644), 0);

  const test::Outcome check = run({"--check"});
  const std::string once =
      "Leases cannot be had on the messages (cannot take a read lease: Permission denied): a run cannot tell one "
      "still being written\r\n";
  const std::size_t at = check.out.find(once);
  EXPECT_NE(at, std::string::npos) << show(check.out);
  EXPECT_EQ(check.out.find(once, at + 1), std::string::npos) << show(check.out);
  EXPECT_NE(check.out.find("2 message(s) delivered, 0 left in place."), std::string::npos) << show(check.out);

  const test::Outcome o = run();
  EXPECT_EQ(show(o.out), "");
  EXPECT_EQ(o.status, 0);
  EXPECT_TRUE(netmail().empty());
  EXPECT_TRUE(test::same_bytes(delivered(), test::delivery(1) + test::delivery(1)));
}

}  // namespace
