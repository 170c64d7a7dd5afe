// SPDX-License-Identifier: Apache-2.0
// ptk-send killed (SIGKILL) at random moments over a file of 200 packets,
// run again after each kill until a run ends by itself: every mail is
// handed over whole, none is lost, and a mail handed over twice is the
// one in flight at a kill, so at most one a kill, with the same Message-ID.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <map>
#include <random>
#include <thread>

#include "tests/send/send_fixture.h"

namespace send_test {
namespace {

TEST_F(SendBoard, Kill_RandomKillsLoseAndHalveNothing) {
  constexpr int kPackets = 200;
  // Written an hour ago: the marks a killed run makes date the file now.
  const std::int64_t written = std::time(nullptr) - 3600;
  std::string file;
  for (int n = 0; n < kPackets; ++n) {
    Email e;
    e.to = "TO" + std::to_string(n) + "@EXAMPLE.ORG";
    e.title = "Packet " + std::to_string(n);
    e.clock = clock_at(written - 60);
    e.body = "Packet " + std::to_string(n) + "\r\n" + std::string(200, 'x') + "\r\nEnd\r\n";
    file += email_packet(e);
  }
  outbound(file, written);

  std::mt19937 random(20261224);
  int kills = 0, runs = 0;
  for (bool done = false; !done && runs < 400; ++runs) {
    test::Running r = test::start_program(kSend, child());
    const test::Outcome o = test::kill_at_random(r, std::chrono::milliseconds(120), random);
    if (o.signal == SIGKILL) {
      ++kills;
    } else if (o.out.find("another ptk-send is at work") != std::string::npos) {
      // The killed run's sendmail, started a moment before the kill, held
      // the lock until it had begun: this run left the packets to it, and
      // the next run sends them.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } else {
      ASSERT_EQ(o.status, 0) << o.err;
      done = true;
    }
  }
  ASSERT_GT(kills, 3) << "the kills came too late to test anything";
  // A stand-in a killed run started may still be writing its mail down:
  // wait until none is half written (on a loaded machine that takes a while).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    bool writing = false;
    for (const std::string& name : test::names_in(dir_ / "outbox")) writing = writing || name.ends_with(".tmp");
    if (!writing || std::chrono::steady_clock::now() > deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }

  std::map<std::string, std::vector<std::string>> by_title;  // each title's mails, as handed over
  for (const Kept& k : kept()) by_title[read_back(k.bytes).subject].push_back(k.bytes);
  int twice = 0;
  for (int n = 0; n < kPackets; ++n) {
    const std::string title = "Packet " + std::to_string(n);
    SCOPED_TRACE(title);
    const auto found = by_title.find(title);
    ASSERT_NE(found, by_title.end()) << "lost";
    const ReadBack r = read_back(found->second.front());
    EXPECT_EQ(r.to, "to" + std::to_string(n) + "@example.org");
    EXPECT_EQ(r.text, title + "\n" + std::string(200, 'x') + "\nEnd\n") << "handed over cut short";
    for (const std::string& again : found->second) EXPECT_EQ(again, found->second.front()) << "another mail, or another Message-ID";
    twice += static_cast<int>(found->second.size()) - 1;
  }
  EXPECT_EQ(by_title.size(), static_cast<std::size_t>(kPackets));
  EXPECT_LE(twice, kills);
  EXPECT_TRUE(test::names_in(dir_ / "NET").empty());
  std::printf("%d runs, %d kills, %d mails handed over twice\n", runs, kills, twice);
}

}  // namespace
}  // namespace send_test
