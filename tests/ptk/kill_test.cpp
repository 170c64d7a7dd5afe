// SPDX-License-Identifier: Apache-2.0
// Runs killed (SIGKILL) at random moments, many times over, on two netmail
// directories that toss into one data directory at the same time, one in
// the gateway's text mode, one in a FidoNet tosser's: afterwards each
// message is still in its netmail directory or has its one whole record,
// never two, and INTERNET.DAT is a sequence of whole records, but for the
// piece of one a kill inside the write may leave at its end, which the next
// run cuts off.  A kill that falls after a record reached INTERNET.DAT and
// before its message was deleted leaves the message both delivered and
// there: the next run deletes it and does not deliver it again.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>

#include "tests/ptk/board_fixture.h"

namespace {

constexpr int kMessages = 300;
constexpr int kRounds = 8;
// A few messages so long that a kill often lands inside their record's
// write, which the kernel copies a page at a time.
const std::string kLongText(4 << 20, 'x');
const std::string kPieceCut = "\r\n\rINTERNET.DAT ended in part of a record from a run that was stopped: ";

int user(int n) { return n % 255 + 1; }

// One of the two netmail directories: where its PTK.CFG is, its messages
// and how PTK is told their text.
struct Netmail {
  std::string name;  // its directory beside DATA
  std::string cwd;   // where its PTK.CFG is
  std::vector<std::string> args;
  std::string body(int n) const {
    const std::string text = n % 100 ? "text" : kLongText;
    if (args.empty()) return board::gateway_text({name + " MSG " + std::to_string(n), text});
    return "\x01MSGID: 2:292/854 " + std::to_string(n) + "\r" + name + " MSG " + std::to_string(n) + "\r" + text +
           "\r--- tosser\r" + '\0';
  }
};

class KillBoard : public test::Board {
 protected:
  void SetUp() override {
    test::Board::SetUp();
    board::make_dir(dir_ / "NETB");
    board::make_dir(dir_ / "B");
    config(std::to_string(kMessages + 1));
    test::spit(dir_ / "B/PTK.CFG",
               board::cfg("..\\NETB\\", "..\\DATA\\", std::to_string(kMessages + 1), "Test BBS", "1024", "500"));
    sides_ = {{"NETMAIL", dir_.path, {}}, {"NETB", dir_ / "B", {"--text=fido"}}};
  }
  void fill(const Netmail& m) {
    for (int n = 1; n <= kMessages; ++n)
      test::spit(dir_ / (m.name + "/" + std::to_string(n) + ".MSG"),
                 board::message("G", std::to_string(user(n)), "Subj", "Date", m.body(n)));
  }
  std::set<std::string> left(const Netmail& m) {
    const std::vector<std::string> names = test::names_in(dir_ / m.name);
    return {names.begin(), names.end()};
  }

  std::vector<Netmail> sides_;
};

TEST_F(KillBoard, KilledAtRandomNoMailIsLostTornOrDoubled) {
  const unsigned seed = test::kill_seed();
  std::mt19937 random(seed);

  // The records each message must be delivered as, from runs left alone;
  // message n of side s is number s * kMessages + n.
  test::Expected expected;
  for (const Netmail& m : sides_) {
    fill(m);
    const test::Outcome o = test::run_ptk({m.cwd, m.args});
    ASSERT_EQ(o.status, 0) << test::show(o.out);
  }
  {
    const std::string dat = delivered();
    std::size_t at = 0;
    for (int k = 0; k < 2 * kMessages; ++k) {
      const std::size_t nul = dat.find('\0', at + 1);
      ASSERT_NE(nul, std::string::npos);
      expected[dat.substr(at, nul + 1 - at)] = k + 1;
      at = nul + 1;
    }
    ASSERT_EQ(at, dat.size());
    ASSERT_EQ(expected.size(), 2u * kMessages);
  }
  const auto begins_a_record = [&](const std::string& piece) {
    for (const auto& [rec, n] : expected)
      if (rec.compare(0, piece.size(), piece) == 0) return true;
    return false;
  };

  int kills = 0, ended_alone = 0, in_window = 0, pieces = 0;
  for (int round = 0; round < kRounds; ++round) {
    ::unlink((dir_ / "DATA/INTERNET.DAT").c_str());
    for (const Netmail& m : sides_) fill(m);

    // Both sides run at once, each killed after a random while, until both
    // are empty.  A side whose run is killed before it deleted a message
    // gets longer next time, or a slow start (a sanitizer's, say) would
    // never let it empty.
    std::chrono::microseconds longest[2] = {std::chrono::microseconds(20000), std::chrono::microseconds(20000)};
    while (!left(sides_[0]).empty() || !left(sides_[1]).empty()) {
      std::size_t waiting[2];
      std::vector<test::Running> runs;
      const auto start = std::chrono::steady_clock::now();
      for (int s = 0; s < 2; ++s) {
        waiting[s] = left(sides_[s]).size();
        runs.push_back(test::start_ptk({sides_[s].cwd, sides_[s].args}));
      }
      bool killed_any = false;
      for (int s = 0; s < 2; ++s) {
        const test::Outcome o = test::kill_at_random(runs[s], longest[s], random);
        if (o.signal == SIGKILL) {
          ++kills;
          killed_any = true;
          if (left(sides_[s]).size() == waiting[s]) longest[s] *= 2;
          continue;
        }
        // It may only have told of a piece that a kill before it left;
        // having told anything, it ends with status 1.
        ASSERT_TRUE(o.out.empty() || (o.out.rfind(kPieceCut, 0) == 0 && o.out.ends_with(" bytes cut off.\r\n\r")))
            << test::show(o.out) << ", seed " << seed;
        ASSERT_EQ(o.status, o.out.empty() ? 0 : 1) << test::show(o.out);
        ++ended_alone;
        longest[s] =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
      }

      const test::Tally t = test::tally(delivered(), expected);
      // Only a killed run may leave a piece, and only of a record it began.
      if (!killed_any) {
        ASSERT_EQ(t.trailing, "") << "a torn record, seed " << seed;
      }
      if (!t.trailing.empty()) {
        ++pieces;
        ASSERT_TRUE(begins_a_record(t.trailing)) << test::show(t.trailing.substr(0, 200)) << ", seed " << seed;
      }
      ASSERT_EQ(t.foreign, 0) << "records that are none of ours, seed " << seed;
      for (int s = 0; s < 2; ++s) {
        const std::set<std::string> present = left(sides_[s]);
        int both = 0;
        for (int n = 1; n <= kMessages; ++n) {
          const int k = s * kMessages + n;
          const bool here = present.contains(std::to_string(n) + ".MSG");
          const int times = t.times.contains(k) ? t.times.at(k) : 0;
          ASSERT_TRUE(here || times >= 1) << sides_[s].name << " " << n << ".MSG lost, seed " << seed;
          ASSERT_LE(times, 1) << sides_[s].name << " " << n << ".MSG delivered twice, seed " << seed;
          if (here && times == 1) ++both;
        }
        // Only the message whose record was in flight when its run was killed.
        ASSERT_LE(both, 1) << "seed " << seed;
        in_window += both;
      }
    }

    const test::Tally t = test::tally(delivered(), expected);
    ASSERT_EQ(t.trailing, "") << "seed " << seed;
    ASSERT_EQ(t.foreign, 0) << "seed " << seed;
    ASSERT_EQ(t.times.size(), 2u * kMessages) << "seed " << seed;
  }
  std::cout << "kill test (seed " << seed << "): " << kills << " runs killed, " << ended_alone
            << " ended on their own, " << in_window << " kills between a record's write and its message's "
            << "deletion, each message then deleted by the next run; " << pieces
            << " pieces of a record left by a kill and cut off by the next run; 0 lost, 0 torn, 0 delivered twice\n";
  EXPECT_GE(kills, 20);
  // A run of the test that never hit the window proves nothing of it.
  EXPECT_GE(in_window, 1) << "no kill fell between a record's write and its message's deletion, seed " << seed;
}

}  // namespace
