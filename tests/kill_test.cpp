// SPDX-License-Identifier: Apache-2.0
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

#include "tests/board_fixture.h"

namespace {

using test::Board;

constexpr int kMessages = 300;
constexpr int kRounds = 8;
// A few messages so long that a kill often lands inside their record's
// write, which the kernel copies a page at a time.
const std::string kLongText(4 << 20, 'x');

std::string body(int n) { return board::gateway_text({"MSG " + std::to_string(n), n % 100 ? "text" : kLongText}); }
int user(int n) { return n % 255 + 1; }
const std::string kPieceCut = "\r\n\rINTERNET.DAT ended in part of a record from a run that was stopped: ";

TEST_F(Board, KilledAtRandomNoMailIsLostOrTorn) {
  unsigned seed = std::random_device{}();
  if (const char* s = std::getenv("PTK_KILL_SEED")) seed = static_cast<unsigned>(std::strtoul(s, nullptr, 10));
  std::mt19937 random(seed);
  int kills = 0, ended_alone = 0, in_flight = 0, duplicates = 0, pieces = 0;
  config(std::to_string(kMessages + 1));
  test::Expected expected;
  for (int n = 1; n <= kMessages; ++n) expected[test::delivery(user(n), "G", body(n))] = n;
  // Whether `piece` is how one of the records begins.
  const auto begins_a_record = [&](const std::string& piece) {
    for (const auto& [rec, n] : expected)
      if (rec.compare(0, piece.size(), piece) == 0) return true;
    return false;
  };

  for (int round = 0; round < kRounds; ++round) {
    ::unlink((dir_ / "DATA/INTERNET.DAT").c_str());
    for (int n = 1; n <= kMessages; ++n)
      msg(n, std::to_string(user(n)), "G", body(n));
    int round_in_flight = 0;

    // Runs, each killed after a random while, until the board is empty.
    std::chrono::microseconds longest(20000);
    while (!netmail().empty()) {
      const std::size_t waiting = netmail().size();
      const auto start = std::chrono::steady_clock::now();
      test::Running ptk = test::start_ptk({dir_.path});
      std::this_thread::sleep_for(std::chrono::microseconds(
          std::uniform_int_distribution<long>(0, static_cast<long>(longest.count()))(random)));
      ::kill(ptk.pid(), SIGKILL);
      const test::Outcome o = ptk.finish();
      if (o.signal == SIGKILL) {
        ++kills;
        // Killed before it deleted a message: the next run gets longer, or a
        // slow start (a sanitizer's, say) would never let the board empty.
        if (netmail().size() == waiting) longest *= 2;
      } else {
        // It may only have told of a piece that a kill before it left;
        // having told anything, it ends with status 1.
        ASSERT_TRUE(o.out.empty() || (o.out.rfind(kPieceCut, 0) == 0 && o.out.ends_with(" bytes cut off.\r\n\r")))
            << test::show(o.out);
        ASSERT_EQ(o.status, o.out.empty() ? 0 : 1) << test::show(o.out);
        ++ended_alone;
        longest = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
      }

      const test::Tally t = test::tally(delivered(), expected);
      // Only a killed run may leave a piece, and only of a record it began.
      if (o.signal != SIGKILL) {
        ASSERT_EQ(t.trailing, "") << "a torn record, seed " << seed;
      }
      if (!t.trailing.empty()) {
        ++pieces;
        ASSERT_TRUE(begins_a_record(t.trailing)) << test::show(t.trailing.substr(0, 200)) << ", seed " << seed;
      }
      ASSERT_EQ(t.foreign, 0) << "records that are none of ours, seed " << seed;
      const auto left = netmail();
      const std::set<std::string> present(left.begin(), left.end());
      int both = 0;
      for (int n = 1; n <= kMessages; ++n) {
        const bool here = present.count(std::to_string(n) + ".MSG") > 0;
        const int times = t.times.count(n) ? t.times.at(n) : 0;
        ASSERT_TRUE(here || times >= 1) << n << ".MSG lost, seed " << seed;
        if (here && times >= 1) ++both;
      }
      ASSERT_LE(both, 1) << "seed " << seed;  // only the message in flight
      round_in_flight += both;
    }

    const test::Tally t = test::tally(delivered(), expected);
    ASSERT_EQ(t.trailing, "") << "seed " << seed;
    ASSERT_EQ(t.foreign, 0) << "seed " << seed;
    int round_dups = 0;
    for (const auto& [n, times] : t.times) round_dups += times - 1;
    ASSERT_EQ(t.times.size(), static_cast<std::size_t>(kMessages));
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
