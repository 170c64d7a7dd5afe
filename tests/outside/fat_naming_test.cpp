// SPDX-License-Identifier: Apache-2.0
// A new name on a FAT disk, which has neither RENAME_NOREPLACE nor hard
// links: the name is made empty, exclusively, and the whole file renamed
// onto it.  Of many writers that want one name only one gets it, and a
// tosser that runs in the moment between finds an empty message, which it
// leaves, never a part of one.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/posix/in_place.h"
#include "tests/outside/fat_disk.h"
#include "tests/test_programs.h"
#include "tests/test_support.h"
#include "tools/board_maker.h"

namespace {

const std::string kReceive = PTK_RECEIVE_BINARY;

class FatNaming : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = test::FatDisk::why_not(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_EQ(disk_.failure(), "");
  }
  test::FatDisk disk_;
};

// Writers started together, each with a whole file of its own, all naming
// theirs as one name: one of them has it, every other hears EEXIST and
// keeps its file, and the name holds the one writer's bytes, whole.
TEST_F(FatNaming, OfManyWritersOneTakesTheName) {
  constexpr int kWriters = 12, kRounds = 10;
  for (int round = 0; round < kRounds; ++round) {
    const std::string target = disk_ / (std::to_string(round) + ".MSG");
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> writers;
    for (int w = 0; w < kWriters; ++w) {
      const std::string own = disk_ / ("w" + std::to_string(w) + "-" + std::to_string(round));
      test::spit(own, std::string(5000 + w, static_cast<char>('a' + w)));
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        ::close(go[1]);
        char c;
        if (::read(go[0], &c, 1) < 0) ::_exit(3);  // all at once, when the pipe closes
        const dos::Status s = dos::rename_no_replace(own, target);
        ::_exit(s ? 0 : s.code() == EEXIST ? 1 : 2);
      }
      writers.push_back(pid);
    }
    ::close(go[0]);
    ::close(go[1]);
    int named = 0, refused = 0;
    for (const pid_t pid : writers) {
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFEXITED(status));
      named += WEXITSTATUS(status) == 0;
      refused += WEXITSTATUS(status) == 1;
    }
    EXPECT_EQ(named, 1) << "round " << round;
    EXPECT_EQ(refused, kWriters - 1) << "round " << round;
    const std::string bytes = test::slurp(target);
    ASSERT_GE(bytes.size(), 5000u);
    const int winner = bytes[0] - 'a';
    EXPECT_EQ(bytes, std::string(5000 + winner, bytes[0])) << "round " << round;
    for (int w = 0; w < kWriters; ++w)
      EXPECT_EQ(test::exists(disk_ / ("w" + std::to_string(w) + "-" + std::to_string(round))), w != winner)
          << "round " << round << ", writer " << w;
  }
}

// ptk-receive held (by strace) at the rename of the whole message onto
// the name it made: a PTK run meanwhile finds 1.MSG empty, addressed to
// nobody, and leaves it; once the rename is done the next run delivers the
// message, once.
TEST_F(FatNaming, ATosserRunInBetweenFindsAnEmptyMessageAndLeavesIt) {
  const std::string strace = test::find_program("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed";
  board::make_dir(disk_ / "NETMAIL");
  board::make_dir(disk_ / "DATA");
  test::spit(disk_ / "PTK.CFG", board::cfg("NETMAIL\\", "DATA\\", "10", "FAT Board", "1024", "500"));
  test::spit(disk_ / "DATA/USER.LST", board::user_lst({{"SYSOP", "PAT"}}, 1024));
  test::TempDir host;
  test::spit(host / "mail", "From: pat@example.org\nTo: sysop@bbs.example\nSubject: Held\n\nTHE WHOLE TEXT\n");
  test::Child c{disk_.root()};
  // Its one rename(2) is the message's onto the name made for it.
  c.args = {"-f", "-qq", "-o", "/dev/null", "-e", "trace=rename", "-e", "inject=rename:delay_enter=3000000",
            "--", kReceive, "sysop@bbs.example"};
  c.stdin_path = host / "mail";
  c.env = {"ASAN_OPTIONS=detect_leaks=0"};
  test::Running held = test::start_program(strace, c);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!test::exists(disk_ / "NETMAIL/1.MSG") && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(test::exists(disk_ / "NETMAIL/1.MSG"));

  test::Child ptk{disk_.root()};
  ptk.args = {"/D1"};
  test::Outcome o = test::run_ptk(ptk);
  EXPECT_EQ(o.status, 0) << test::show(o.out);
  ASSERT_TRUE(test::exists(disk_ / "NETMAIL/1.MSG")) << test::show(o.out);
  EXPECT_EQ(test::slurp(disk_ / "NETMAIL/1.MSG"), "") << "the name is still the empty one";
  EXPECT_FALSE(test::exists(disk_ / "DATA/INTERNET.DAT")) << test::show(o.out);

  o = held.finish();
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string message = test::slurp(disk_ / "NETMAIL/1.MSG");
  EXPECT_NE(message.find("THE WHOLE TEXT"), std::string::npos);
  o = test::run_ptk({disk_.root()});
  EXPECT_EQ(o.status, 0) << test::show(o.out);
  EXPECT_FALSE(test::exists(disk_ / "NETMAIL/1.MSG"));
  const std::string dat = test::slurp(disk_ / "DATA/INTERNET.DAT");
  EXPECT_EQ(dat.find("THE WHOLE TEXT"), dat.rfind("THE WHOLE TEXT"));
  EXPECT_NE(dat.find("THE WHOLE TEXT"), std::string::npos);
  EXPECT_EQ(dat.back(), '\0');
}

}  // namespace
