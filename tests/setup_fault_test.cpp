// setup's save under faults made real: killed at random moments around the
// save, and a directory it may not write.  PTK.CFG must always be either the
// old file or the whole new one.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/test_support.h"
#include "tools/board_maker.h"

namespace {

const std::string kOld = board::cfg("OLD\\", "OLDDATA\\", "300", "Old BBS", "1024", "500");
const std::string kAnswers = "NEW\\\nNEWDATA\\\nNew BBS\n400\n600\n2048\n";
const std::string kNew = board::cfg("NEW\\", "NEWDATA\\", "400", "New BBS", "2048", "600");

test::Child setup_in(const test::TempDir& dir) {
  test::Child c{dir.path, {}, {}, -1, false, SETUP_BINARY, dir / "answers"};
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
  const test::Outcome o = test::run_ptk(c);
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.out.find("PTK.CFG could not be written: "), std::string::npos) << test::show(o.out);
  EXPECT_EQ(test::slurp(dir / "PTK.CFG"), kOld);
  EXPECT_EQ(test::names_in(dir.path), (std::vector<std::string>{"PTK.CFG", "answers"}));
}

TEST(SetupSave, KilledAroundTheSaveLeavesOldOrNewWhole) {
  // How long a whole run takes here: the save is its last few milliseconds.
  test::TempDir probe;
  test::spit(probe / "PTK.CFG", kOld);
  test::spit(probe / "answers", kAnswers);
  const auto t0 = std::chrono::steady_clock::now();
  const test::Outcome whole = test::run_ptk(setup_in(probe));
  const long run_us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
  ASSERT_EQ(whole.status, 0) << whole.out;
  ASSERT_EQ(test::slurp(probe / "PTK.CFG"), kNew);

  // Each board aims its kill at the save and moves the aim by what it saw:
  // earlier after a run that finished, later after one that had not begun
  // to save.  Rounds go on until several kills fell inside the save.
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<long> jitter(-1500, 1500);
  constexpr int kBoards = 8, kMaxRounds = 40, kWantMidSave = 6;
  int runs = 0, old_kept = 0, new_whole = 0, killed = 0, mid_save = 0;
  std::vector<test::TempDir> dirs(kBoards);
  std::vector<long> aim(kBoards, run_us - 1000);
  for (int round = 0; round < kMaxRounds && mid_save < kWantMidSave; ++round) {
    std::vector<int> pids, outs, errs;
    std::vector<long> when(kBoards);
    for (auto& d : dirs) {
      for (const std::string& name : test::names_in(d.path)) ::unlink((d / name).c_str());
      test::spit(d / "PTK.CFG", kOld);
      test::spit(d / "answers", kAnswers);
    }
    std::vector<std::chrono::steady_clock::time_point> starts;
    for (int i = 0; i < kBoards; ++i) {
      int out_fd, err_fd;
      when[i] = aim[i] + jitter(random);
      starts.push_back(std::chrono::steady_clock::now());
      pids.push_back(test::start_ptk(setup_in(dirs[i]), out_fd, err_fd));
      outs.push_back(out_fd);
      errs.push_back(err_fd);
    }
    std::vector<int> order(kBoards);
    for (int i = 0; i < kBoards; ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return starts[a] + std::chrono::microseconds(when[a]) <
                                                                      starts[b] + std::chrono::microseconds(when[b]); });
    for (int i : order) {
      std::this_thread::sleep_until(starts[i] + std::chrono::microseconds(when[i]));
      ::kill(pids[i], SIGKILL);
    }
    for (int i = 0; i < kBoards; ++i) {
      const test::Outcome o = test::finish(pids[i], outs[i], errs[i]);
      ++runs;
      const std::string cfg = test::slurp(dirs[i] / "PTK.CFG");
      ASSERT_TRUE(cfg == kOld || cfg == kNew) << test::show(cfg);
      (cfg == kOld ? old_kept : new_whole) += 1;
      // A new file left beside PTK.CFG: the kill came in the middle of the save.
      const bool inside = test::names_in(dirs[i].path).size() > 2;
      if (o.status == 128 + SIGKILL) ++killed;
      if (inside) {
        ++mid_save;
      } else if (o.status != 128 + SIGKILL || cfg == kNew) {
        aim[i] -= 700;  // too late
      } else {
        aim[i] += 700;  // too early
      }
    }
  }
  std::cout << "setup kill test: " << runs << " runs, " << killed << " killed; PTK.CFG old " << old_kept << ", new "
            << new_whole << ", torn 0; " << mid_save << " killed in the middle of the save\n";
  EXPECT_GE(mid_save, 1) << "no kill fell inside the save";
}

}  // namespace
