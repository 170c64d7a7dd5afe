// SPDX-License-Identifier: Apache-2.0
// setup's save under faults made real: killed at random moments around the
// save, and a directory it may not write.  PTK.CFG must always be either the
// old file or the whole new one.
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/test_programs.h"
#include "tests/test_support.h"
#include "tools/board_maker.h"

namespace {

const std::string kOld = board::cfg("OLD\\", "OLDDATA\\", "300", "Old BBS", "1024", "500");
const std::string kAnswers = "NEW\\\nNEWDATA\\\nNew BBS\n400\n600\n2048\n";
const std::string kNew = board::cfg("NEW\\", "NEWDATA\\", "400", "New BBS", "2048", "600");

test::Child setup_in(const test::TempDir& dir) {
  test::Child c{dir.path};
  c.stdin_path = dir / "answers";
  return c;
}

TEST(SetupSave, UnwritableDirectoryKeepsTheOldFile) {
  if (!test::permissions_count()) GTEST_SKIP() << "cannot drop root here";
  test::TempDir dir;
  test::spit(dir / "PTK.CFG", kOld);
  test::spit(dir / "answers", kAnswers);
  test::open_to_all(dir.path);
  ::chmod(dir.path.c_str(), 0555);
  test::Child c = setup_in(dir);
  c.as_nobody = true;
  const test::Outcome o = test::run_program(test::kSetup, c);
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.out.find("PTK.CFG could not be written: "), std::string::npos) << test::show(o.out);
  EXPECT_EQ(test::slurp(dir / "PTK.CFG"), kOld);
  EXPECT_EQ(test::names_in(dir.path), (std::vector<std::string>{"PTK.CFG", "answers"}));
}

// A PTK.CFG that is there but cannot be read is never replaced by the
// defaults: setup names it and the reason before the form, and ends.
TEST(SetupLoad, ConfigurationThatCannotBeReadIsLeftAlone) {
  if (!test::permissions_count()) GTEST_SKIP() << "cannot drop root here";
  struct Case {
    const char* what;
    bool directory;  // PTK.CFG a directory, else a file nobody may read
    const char* reason;
  } cases[] = {
      {"no read permission", false, "Permission denied"},
      {"a directory", true, "Is a directory"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    test::TempDir dir;
    test::spit(dir / "answers", kAnswers);
    test::open_to_all(dir.path);
    if (k.directory) {
      ASSERT_EQ(::mkdir((dir / "PTK.CFG").c_str(), 0777), 0);
    } else {
      test::spit(dir / "PTK.CFG", kOld);
      ASSERT_EQ(::chmod((dir / "PTK.CFG").c_str(), 0), 0);
    }
    test::Child c = setup_in(dir);
    c.as_nobody = true;
    const test::Outcome o = test::run_program(test::kSetup, c);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.out.find(std::string("PTK.CFG could not be read: ") + k.reason), std::string::npos)
        << test::show(o.out);
    EXPECT_EQ(o.err, std::string("setup: PTK.CFG could not be read: ") + k.reason + "\n");
    EXPECT_EQ(o.out.find("FRONTDOOR"), std::string::npos) << "the form was shown: " << test::show(o.out);
    EXPECT_EQ(test::names_in(dir.path), (std::vector<std::string>{"PTK.CFG", "answers"}));
    struct stat st;
    ASSERT_EQ(::stat((dir / "PTK.CFG").c_str(), &st), 0);
    if (!k.directory) {
      EXPECT_EQ(st.st_mode & 07777, 0u);
      ::chmod((dir / "PTK.CFG").c_str(), 0600);
      EXPECT_EQ(test::slurp(dir / "PTK.CFG"), kOld);
    }
  }
}

TEST(SetupSave, KilledDuringTheSaveLeavesOldOrNewWhole) {
  // Each run is killed a random while after a new file appears beside
  // PTK.CFG (seen through inotify), so the kill falls inside the save: while
  // the new file is written, flushed or renamed, or just after.  Whatever
  // setup names that file, it is the only one made there.
  const unsigned seed = test::kill_seed();
  std::mt19937 random(seed);
  constexpr int kRuns = 24;
  int old_kept = 0, new_whole = 0, killed = 0, mid_save = 0;
  for (int run = 0; run < kRuns; ++run) {
    test::TempDir dir;
    test::spit(dir / "PTK.CFG", kOld);
    test::spit(dir / "answers", kAnswers);
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, dir.path.c_str(), IN_CREATE), 0);
    test::Running setup = test::start_program(test::kSetup, setup_in(dir));

    bool seen = false;
    while (!seen) {
      pollfd p{watch, POLLIN, 0};
      ASSERT_EQ(::poll(&p, 1, 20000), 1) << "setup made no new file";
      alignas(inotify_event) char events[4096];
      const ssize_t n = ::read(watch, events, sizeof events);
      ASSERT_GT(n, 0);
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(events + at);
        if (e->len > 0) seen = true;
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    const test::Outcome o = test::kill_at_random(setup, std::chrono::microseconds(1000), random);
    ::close(watch);
    if (o.signal == SIGKILL) ++killed;

    const std::string cfg = test::slurp(dir / "PTK.CFG");
    ASSERT_TRUE(cfg == kOld || cfg == kNew) << test::show(cfg) << ", seed " << seed;
    (cfg == kOld ? old_kept : new_whole) += 1;
    // The new file still beside PTK.CFG: the kill came before the rename.
    if (test::names_in(dir.path).size() > 2) ++mid_save;
  }
  std::cout << "setup kill test (seed " << seed << "): " << kRuns << " runs, " << killed << " killed; PTK.CFG old " << old_kept << ", new "
            << new_whole << ", torn 0; " << mid_save << " killed before the rename\n";
  EXPECT_GE(killed, 1);
}

}  // namespace
