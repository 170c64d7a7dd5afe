// SPDX-License-Identifier: Apache-2.0
// Where ptk-receive's messages go, and that they are always whole: the
// numbers they take, kills at random moments, many deliveries at once, the
// temporary files a kill leaves, and a mail of any size.  The netmail
// directory holds whole messages only: none half written, none written
// over.
#include <signal.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/netmail_layout.h"
#include "tests/outside/fat_disk.h"
#include "tests/receive/receive_fixture.h"
#include "tests/test_programs.h"
#include "tests/test_support.h"
#include "tools/board_maker.h"

namespace {

using namespace receive_test;

// The number a message takes: one past the highest, names in any case of
// their letters counting; at the search threshold the lowest free; with
// every number below it taken, none.
TEST_F(ReceiveFault, MessageNumbers) {
  struct Case {
    const char* what;
    std::string max_search;
    std::vector<std::string> present;
    std::string expected;  // the new message; empty: none, and status 75
  } cases[] = {
      {"an empty directory", "10", {}, "1.MSG"},
      {"one past the highest, gaps below it kept", "10", {"2.MSG", "5.MSG"}, "6.MSG"},
      {"a name in small letters", "10", {"7.msg"}, "8.MSG"},
      {"a name in mixed case", "10", {"3.Msg", "1.mSG"}, "4.MSG"},
      {"other files do not count", "10", {"12.TXT", "07.MSG", "x.MSG", "4.MSG.bak", ".ptk-receive-1-0.tmp"}, "1.MSG"},
      {"the highest at the threshold's edge: the lowest free", "10", {"2.MSG", "9.MSG"}, "1.MSG"},
      {"past the threshold: the lowest free", "10", {"1.MSG", "40000.MSG"}, "2.MSG"},
      {"the lowest free never a taken number in another case", "10",
       {"1.MSG", "2.MSG", "3.MSG", "4.MSG", "5.MSG", "6.MSG", "7.msg", "9.MSG"}, "8.MSG"},
      {"every number below the threshold taken", "10",
       {"1.MSG", "2.MSG", "3.MSG", "4.msg", "5.MSG", "6.MSG", "7.MSG", "8.MSG", "9.MSG"}, ""},
      {"every number taken, some past the threshold", "4", {"1.MSG", "2.MSG", "3.msg", "4.MSG", "99.MSG"}, ""},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir_ / "NETMAIL");
    board::make_dir(dir_ / "NETMAIL");
    for (const std::string& name : c.present) put_message(name);
    config(c.max_search);
    const test::Outcome o = receive();
    std::vector<std::string> expected = c.present;
    if (!c.expected.empty()) expected.push_back(c.expected);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(netmail(), expected) << c.what;
    if (c.expected.empty()) {
      EXPECT_EQ(o.status, 75) << c.what << ": " << o.err;
      EXPECT_NE(o.err.find("is taken"), std::string::npos) << c.what << ": " << o.err;
    } else {
      EXPECT_EQ(o.status, 0) << c.what << ": " << o.err;
      EXPECT_TRUE(whole_message(test::slurp(dir_ / ("NETMAIL/" + c.expected)), "Hello from the Internet.")) << c.what;
    }
    for (const std::string& name : c.present)
      EXPECT_EQ(test::slurp(dir_ / ("NETMAIL/" + name)), board::message("G", "1", "S", "D", board::gateway_text({name})))
          << c.what << ": " << name << " was written over";
  }
}

// The number of INTERNET.DAT records in `dat`, each for user 1: a user
// byte, then the text up to its NUL.
int records_for_user_1(const std::string& dat) {
  int n = 0;
  for (std::size_t at = 0; at < dat.size(); ++n) {
    if (dat[at] != 1) return -1;
    const std::size_t nul = dat.find('\0', at + 1);
    if (nul == std::string::npos) return -1;
    at = nul + 1;
  }
  return n;
}

// Killed at random moments, most of them right after the message got its
// number, when the mail is being remembered in THREADS.PTK: whatever the
// file then holds is read back as mails each with its own Message-ID and
// subject, never one's id with another's subject, and a delivery after the
// kills is remembered beside them.
TEST_F(ReceiveFault, KilledWhileRememberingNeverMixesTwoMails) {
  const unsigned seed = test::kill_seed();
  std::mt19937 random(seed);
  const auto put = [&](int n) {
    put_mail("From: pat@example.org\nTo: sysop@bbs.example\nSubject: Subject " + std::to_string(n) +
             "\nMessage-ID: <m" + std::to_string(n) + "@example.org>\n\nMail " + std::to_string(n) + ".\n");
  };
  const auto check = [&](int round) {
    std::set<std::uint64_t> orders;
    for (const threads::Delivered& d : remembered()) {
      const std::string n = d.message_id.substr(1, d.message_id.find('@') - 1);
      EXPECT_EQ(d.subject, "Subject " + n) << "round " << round << ", seed " << seed;
      EXPECT_EQ(d.unum, 1);
      EXPECT_TRUE(orders.insert(d.order).second) << "round " << round << ", seed " << seed;
    }
  };
  constexpr int kRounds = 60;
  int killed = 0;
  for (int round = 0; round < kRounds; ++round) {
    const std::size_t before = netmail().size();
    put(round);
    test::Running r = test::start_program(kReceive, child());
    std::chrono::microseconds longest(20000);
    if (round % 4 != 0) {
      const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(2);
      while (std::chrono::steady_clock::now() < give_up && netmail().size() == before) {
      }
      longest = std::chrono::microseconds(1000);
    }
    if (test::kill_at_random(r, longest, random).signal == SIGKILL) ++killed;
    ASSERT_NO_FATAL_FAILURE(check(round));
    for (const std::string& name : netmail()) ::unlink((dir_ / ("NETMAIL/" + name)).c_str());
  }
  std::cout << "seed " << seed << " (PTK_KILL_SEED): " << killed << " of " << kRounds << " killed\n";
  put(kRounds);
  ASSERT_EQ(test::run_program(kReceive, child()).status, 0);
  check(kRounds);
  const std::vector<threads::Delivered> got = remembered();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back().message_id, "m" + std::to_string(kRounds) + "@example.org");
}

}  // namespace

namespace receive_test {

void ReceiveFault::kill_deliveries(bool empty_names) {
  const unsigned seed = test::kill_seed();
  std::mt19937 random(seed);
  config("200");
  put_mail(mail(big_body(2 << 20)));
  // fusefat's directories do not stand kills of the programs that change
  // them: even a shell's creates and renames, killed at random moments,
  // can leave its directories lost and its clusters shared.  What the
  // kills of a delivery leave is known only on a disk that is still sound.
  const std::string cfg = test::slurp(dir_ / "PTK.CFG"), users = test::slurp(dir_ / "DATA/USER.LST");
  const auto sound = [&] {
    std::error_code ec;
    return !empty_names || (std::filesystem::is_directory(dir_ / "NETMAIL", ec) && test::exists(dir_ / "PTK.CFG") &&
                            test::exists(dir_ / "DATA/USER.LST") && test::slurp(dir_ / "PTK.CFG") == cfg &&
                            test::slurp(dir_ / "DATA/USER.LST") == users);
  };
  const test::Child c = child({"--max-text", "1000000"});
  std::set<std::string> left;  // temporary files earlier kills left
  const auto writing = [&] {
    for (const std::string& name : netmail())
      if (temporary_name(name) && !left.contains(name)) return true;
    return false;
  };

  // One delivery left alone: the message every other must be, and how long
  // one takes, so that the kills fall across all of it.
  const auto start = std::chrono::steady_clock::now();
  test::Outcome o = receive(c);
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string reference = test::slurp(dir_ / "NETMAIL/1.MSG");
  ASSERT_TRUE(whole_message(reference, "of this mail were left out.]"));

  int delivered = 1, killed = 0, waited = 0;
  constexpr int kRounds = 40;
  for (int round = 0; round < kRounds; ++round) {
    test::Running r = test::start_program(kReceive, c);
    std::chrono::microseconds longest = took * 5 / 4;  // any moment of the whole delivery
    if (round % 3 != 0) {
      // The short while the message is being written and named: from when
      // its temporary file appears.
      const auto give_up = std::chrono::steady_clock::now() + 4 * took;
      while (std::chrono::steady_clock::now() < give_up && !writing()) {
      }
      longest = std::chrono::microseconds(1500);
    }
    o = test::kill_at_random(r, longest, random);
    if (o.signal == SIGKILL) {
      ++killed;
      for (const std::string& name : netmail())
        if (temporary_name(name)) left.insert(name);
    } else if (empty_names && o.status == 75) {
      // fusefat now and then loses a name for a moment to a program that
      // looks it up while another is killed: the mail waits, as it must.
      ++waited;
    } else {
      if (o.status != 0 && !sound()) GTEST_SKIP() << "fusefat lost the board's own files under the kills (seed " << seed << ")";
      ASSERT_EQ(o.status, 0) << o.err;
      ++delivered;
    }
  }
  std::cout << "seed " << seed << " (PTK_KILL_SEED): " << killed << " of " << kRounds << " killed, " << waited
            << " told to wait\n";
  if (!sound()) GTEST_SKIP() << "fusefat lost the board's own files under the kills (seed " << seed << ")";

  int messages = 0, temporaries = 0;
  std::set<std::string> empty;  // names a kill took before the message came
  // On the FAT disk a kill in the middle of fusefat's making or renaming
  // of a file's long name can leave the file under its short name ("~22")
  // or a part of the long one (".ptk-receive-"): a name that is no
  // message's, of a file that must be whole.
  const auto mangled = [&](const std::string& name) {
    const std::size_t dot = name.find('.');
    const bool message = dot > 0 && dot != std::string::npos && name.substr(dot) == ".MSG" &&
                         name.find_first_not_of("0123456789") == dot;
    return empty_names && !message;
  };
  int unnamed = 0;
  for (const std::string& name : netmail()) {
    if (temporary_name(name)) {
      ++temporaries;
      continue;
    }
    const std::string bytes = test::slurp(dir_ / ("NETMAIL/" + name));
    if (empty_names && bytes.empty()) {
      empty.insert(name);
      continue;
    }
    EXPECT_TRUE(test::same_bytes(bytes, reference)) << name << ", seed " << seed;
    if (mangled(name)) {
      ++unnamed;
      ++temporaries;  // passed by as a temporary file is
      continue;
    }
    ++messages;
  }
  EXPECT_GE(messages, delivered) << "seed " << seed;
  EXPECT_LE(messages + static_cast<int>(empty.size()), kRounds + 1);
  EXPECT_EQ(messages + temporaries + static_cast<int>(empty.size()), static_cast<int>(netmail().size()))
      << "seed " << seed;

  // The tosser tosses each message and passes the temporary files and the
  // empty names by.
  const test::Outcome ptk = test::run_ptk({dir_.path});
  EXPECT_EQ(ptk.status, 0) << show(ptk.out);
  EXPECT_EQ(show(ptk.out), "") << "seed " << seed;
  EXPECT_EQ(records_for_user_1(test::slurp(dir_ / "DATA/INTERNET.DAT")), messages) << "seed " << seed;
  for (const std::string& name : netmail())
    EXPECT_TRUE(temporary_name(name) || empty.contains(name) || mangled(name))
        << name << " left by the tosser";
  EXPECT_EQ(netmail().size(), temporaries + empty.size());
  std::cout << messages << " messages, " << temporaries << " temporary files (" << unnamed
            << " under a name the disk mangled) and " << empty.size() << " empty names left by kills\n";
}

}  // namespace receive_test

namespace {

using namespace receive_test;

// Killed (SIGKILL) at random moments while it reads, converts and writes a
// big mail: afterwards every n.MSG is the whole message, and what a kill
// leaves is at most a temporary file, which the tosser passes by while it
// tosses every message.
TEST_F(ReceiveFault, KilledAtRandomLeavesWholeMessagesOnly) { kill_deliveries(false); }

// The same board on a FAT disk of its own, which has neither
// RENAME_NOREPLACE nor links: each message is named by making its name
// empty first and renaming the whole message onto it.
class ReceiveOnFat : public ReceiveFault {
 protected:
  static void SetUpTestSuite() {
    if (!test::FatDisk::why_not().empty()) return;
    disk_ = std::make_unique<test::FatDisk>();
    if (disk_->failure().empty()) dirs_ = std::make_unique<test::TempDirsOn>(disk_->root());
  }
  static void TearDownTestSuite() {
    dirs_.reset();
    disk_.reset();
  }
  void SetUp() override {
    if (const std::string why = test::FatDisk::why_not(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(disk_->failure().empty()) << disk_->failure();
    ReceiveFault::SetUp();
  }
  static inline std::unique_ptr<test::FatDisk> disk_;
  static inline std::unique_ptr<test::TempDirsOn> dirs_;
};

// Killed at random moments on the FAT disk: every message is whole, and a
// kill in the moment between the name made and the message renamed onto it
// leaves that name empty, never a part of a message.
TEST_F(ReceiveOnFat, KilledAtRandomLeavesWholeMessagesOnly) { kill_deliveries(true); }

// Many deliveries into one directory at once: each gets a number of its
// own, none is lost and none written over; the numbers follow on from the
// highest, or, past the threshold, fill the lowest free ones.
TEST_F(ReceiveFault, ManyDeliveriesAtOnce) {
  constexpr int kAtOnce = 30;
  struct Round {
    const char* what;
    std::string max_search;
    std::vector<std::string> present;
  } rounds[] = {
      {"one past the highest", "100", {}},
      {"the lowest free, past the threshold", "41", {"40.MSG"}},
  };
  for (const Round& round : rounds) {
    std::filesystem::remove_all(dir_ / "NETMAIL");
    board::make_dir(dir_ / "NETMAIL");
    for (const std::string& name : round.present) put_message(name);
    config(round.max_search);
    std::vector<test::Child> children;
    for (int i = 1; i <= kAtOnce; ++i) {
      const std::string path = dir_ / ("mail" + std::to_string(i));
      test::spit(path, mail(big_body(static_cast<std::size_t>(i) * 1000, "MAIL NUMBER " + std::to_string(i))));
      children.push_back(child());
      children.back().stdin_path = path;
    }
    std::vector<test::Running> running;
    for (const test::Child& c : children) running.push_back(test::start_program(kReceive, c));
    for (test::Running& r : running) {
      const test::Outcome o = r.finish();
      EXPECT_EQ(o.status, 0) << round.what << ": " << o.err;
      EXPECT_EQ(o.err, "") << round.what;
    }

    std::vector<std::string> expected = round.present;
    for (int n = 1; n <= kAtOnce; ++n) expected.push_back(std::to_string(n) + ".MSG");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(netmail(), expected) << round.what;
    std::set<int> seen;
    for (int n = 1; n <= kAtOnce; ++n) {
      const std::string path = dir_ / ("NETMAIL/" + std::to_string(n) + ".MSG");
      if (!test::exists(path)) continue;
      const std::string bytes = test::slurp(path);
      const std::size_t at = bytes.rfind("MAIL NUMBER ");
      ASSERT_NE(at, std::string::npos) << round.what << ": " << n << ".MSG";
      const int which = std::atoi(bytes.c_str() + at + 12);
      EXPECT_TRUE(seen.insert(which).second) << round.what << ": mail " << which << " twice";
      EXPECT_TRUE(whole_message(bytes, "MAIL NUMBER " + std::to_string(which))) << round.what << ": " << n << ".MSG";
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kAtOnce)) << round.what;
  }
}


// What kills left behind goes once it is an hour old: a delivery running
// now made its temporary file moments ago, and a file of another program
// is not ours to touch.
TEST_F(ReceiveFault, LeftoverTemporaryFilesGoOnceStale) {
  const std::string stale = ".ptk-receive-99999-0.tmp", fresh = ".ptk-receive-99999-1.tmp",
                    other = ".other-99999-0.tmp";
  for (const std::string& name : {stale, fresh, other}) test::spit(dir_ / ("NETMAIL/" + name), "part of a mail");
  const auto hours_ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
  std::filesystem::last_write_time(dir_ / ("NETMAIL/" + stale), hours_ago);
  std::filesystem::last_write_time(dir_ / ("NETMAIL/" + other), hours_ago);

  const test::Outcome o = receive();
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(netmail(), (std::vector<std::string>{other, fresh, "1.MSG"}));
}

// A mail far larger than memory need hold, through a pipe as a mail server
// gives it: its attachment is counted and its text cut, and the program's
// memory stays a fraction of the mail's size.
TEST_F(ReceiveFault, AMailOfAnySizeTakesLittleMemory) {
  std::string text;
  while (text.size() < 8u << 20) text += "A line of a very long text part, repeated until it is megabytes long.\n";
  // Written a piece at a time, so that the test itself never holds it: a
  // child counts its parent's memory as its own until its exec.
  std::size_t mail_size = 0;
  {
    std::ofstream f(dir_ / "mail", std::ios::binary);
    const auto put = [&](const std::string& piece) {
      f << piece;
      mail_size += piece.size();
    };
    put(kMailer.substr(0, kMailer.size() - 1));
    put("MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=B\n\n--B\nContent-Type: text/plain\n\n");
    put(text);
    put("--B\nContent-Type: application/octet-stream\n"
        "Content-Disposition: attachment; filename=disk.img\nContent-Transfer-Encoding: base64\n\n");
    const std::string line = std::string(76, 'A') + "\n";  // 57 zero bytes
    // 104 MB of them: a third of the mail is then above what the program
    // takes for a mail of any size (some 47 MB under AddressSanitizer,
    // whose shadow of the program's code and data counts as its own), so
    // that what fails the bound is memory that grows with the mail.
    for (std::size_t i = 0; i < (104u << 20) / 57; ++i) put(line);
    put("--B--\n");
    ASSERT_TRUE(f.flush()) << "cannot write the mail";
  }

  test::Child c{dir_.path};
  c.args = {"-c", "cat mail | \"$0\" sysop@bbs.example", kReceive};
  // Under AddressSanitizer freed memory is held back in a quarantine of up
  // to 256 MB, which would count as the program's own.
  const char* asan = std::getenv("ASAN_OPTIONS");
  c.env = {std::string("ASAN_OPTIONS=") + (asan != nullptr ? std::string(asan) + ":" : "") + "quarantine_size_mb=0"};
  const test::Outcome o = test::run_program("/bin/sh", c);
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string msg = test::slurp(dir_ / "NETMAIL/1.MSG");
  EXPECT_LE(msg.size(), 190u + 32000 + 1);
  const std::string kept = msg.substr(netmail::kHeaderSize, msg.size() - netmail::kHeaderSize - 1);
  // The text part is 8 MB: all of it that the message does not show is
  // counted as left out (and so is the line naming the attachment, which
  // came after it).
  const std::size_t from = kept.find("\r\r", 29) + 2;  // after the empty line that ends the header lines
  const std::size_t note = kept.rfind("\r[");
  ASSERT_NE(note, std::string::npos) << show(kept.substr(kept.size() - 80));
  const std::size_t shown = note - from + 1;
  const std::size_t counted = std::strtoul(kept.c_str() + note + 2, nullptr, 10);
  EXPECT_TRUE(kept.ends_with(" more bytes of this mail were left out.]\r")) << show(kept.substr(kept.size() - 80));
  EXPECT_GE(counted, text.size() - shown);
  EXPECT_LE(counted, text.size() - shown + 100);
  EXPECT_LT(o.peak_kb, static_cast<long>(mail_size / 1024 / 3)) << "for a mail of " << mail_size / 1024 << " KB";
}

}  // namespace
