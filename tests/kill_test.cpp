// A run killed (SIGKILL) at random moments, many times over: afterwards each
// message is still in the netmail directory or has its one whole record, and
// INTERNET.DAT is a sequence of whole records, but for the piece of one a
// kill inside the write may leave at its end, which the next run cuts off.
// A message may be delivered twice only when the kill fell after its record
// reached the disk and before the message was deleted: then it is both
// delivered and still there.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "common/delivery_record.h"
#include "tests/board_fixture.h"

namespace {

using test::Board;

constexpr int kMessages = 300;
constexpr int kRounds = 8;
// A few messages so long that a kill often lands inside their record's
// write, which the kernel copies a page at a time.
const std::string kLongText(4 << 20, 'x');

// The deliveries per message number.  `foreign` tells of a record that is
// not one whole record of ours, such as a piece run into the next record.
std::map<int, int> deliveries(const std::string& dat, std::string& trailing, bool& foreign) {
  std::map<int, int> count;
  foreign = false;
  for (const board::Record& r : board::parse_records(dat, trailing)) {
    const auto at = r.text.find("MSG ");
    if (at == std::string::npos || r.text.find(record::kOpening) != 0 ||
        r.text.find(record::kOpening, 1) != std::string::npos) {
      foreign = true;
      continue;
    }
    ++count[std::stoi(r.text.substr(at + 4))];
  }
  return count;
}

TEST_F(Board, KilledAtRandomNoMailIsLostOrTorn) {
  unsigned seed = std::random_device{}();
  if (const char* s = std::getenv("PTK_KILL_SEED")) seed = static_cast<unsigned>(std::strtoul(s, nullptr, 10));
  std::mt19937 random(seed);
  int kills = 0, ended_alone = 0, in_flight = 0, duplicates = 0, pieces = 0;
  config(std::to_string(kMessages + 1));

  for (int round = 0; round < kRounds; ++round) {
    ::unlink((dir_ / "DATA/INTERNET.DAT").c_str());
    for (int n = 1; n <= kMessages; ++n)
      msg(n, std::to_string(n % 255 + 1), "G",
          board::gateway_text({"MSG " + std::to_string(n), n % 100 ? "text" : kLongText}));
    int round_in_flight = 0;

    // Runs, each killed after a random while, until the board is empty.
    std::chrono::microseconds longest(20000);
    while (!netmail().empty()) {
      const std::size_t waiting = netmail().size();
      int out_fd, err_fd;
      const auto start = std::chrono::steady_clock::now();
      const int pid = test::start_ptk({dir_.path, {}, {}, -1}, out_fd, err_fd);
      std::this_thread::sleep_for(std::chrono::microseconds(
          std::uniform_int_distribution<long>(0, static_cast<long>(longest.count()))(random)));
      ::kill(pid, SIGKILL);
      const test::Outcome o = test::finish(pid, out_fd, err_fd);
      if (o.status == 128 + SIGKILL) {
        ++kills;
        // Killed before it deleted a message: the next run gets longer, or a
        // slow start (a sanitizer's, say) would never let the board empty.
        if (netmail().size() == waiting) longest *= 2;
      } else {
        ASSERT_EQ(o.status, 0) << o.out;
        ++ended_alone;
        longest = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
      }

      std::string trailing;
      bool foreign;
      const auto count = deliveries(delivered(), trailing, foreign);
      // Only a killed run may leave a piece, and only of a record it began.
      if (o.status != 128 + SIGKILL) {
        ASSERT_EQ(trailing, "") << "a torn record, seed " << seed;
      }
      if (!trailing.empty()) {
        ++pieces;
        const std::string opening = std::string(1, trailing[0]) + record::kOpening;
        const std::size_t n = std::min(trailing.size(), opening.size());
        ASSERT_EQ(trailing.substr(0, n), opening.substr(0, n)) << "seed " << seed;
      }
      ASSERT_FALSE(foreign) << "seed " << seed;
      const auto left = netmail();
      const std::set<std::string> present(left.begin(), left.end());
      int both = 0;
      for (int n = 1; n <= kMessages; ++n) {
        const bool here = present.count(std::to_string(n) + ".MSG") > 0;
        const int times = count.count(n) ? count.at(n) : 0;
        ASSERT_TRUE(here || times >= 1) << n << ".MSG lost, seed " << seed;
        if (here && times >= 1) ++both;
      }
      ASSERT_LE(both, 1) << "seed " << seed;  // only the message in flight
      round_in_flight += both;
    }

    std::string trailing;
    bool foreign;
    const auto count = deliveries(delivered(), trailing, foreign);
    ASSERT_EQ(trailing, "") << "seed " << seed;
    int round_dups = 0;
    for (const auto& [n, times] : count) round_dups += times - 1;
    ASSERT_EQ(count.size(), static_cast<std::size_t>(kMessages));
    ASSERT_LE(round_dups, round_in_flight) << "seed " << seed;
    in_flight += round_in_flight;
    duplicates += round_dups;
  }
  std::cout << "kill test (seed " << seed << "): " << kills << " runs killed, " << ended_alone
            << " ended on their own, " << in_flight << " kills between a record's flush and its message's "
            << "deletion, " << duplicates << " messages delivered twice, " << pieces
            << " pieces of a record left by a kill and cut off by the next run, 0 lost, 0 torn records\n";
  EXPECT_GE(kills, 20);
}

}  // namespace
