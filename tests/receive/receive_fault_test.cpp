// SPDX-License-Identifier: Apache-2.0
// Faults around a delivery by ptk-receive, made to happen for real: a full
// disk, the file-size limit, permissions, a board the tosser would refuse, a
// full netmail directory, kills at random moments and many deliveries at
// once.  Whatever happens, the mail server hears one clear status, and the
// netmail directory holds whole messages only: none half written, none
// written over.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/test_support.h"
#include "tools/board_maker.h"

namespace {

using test::show;

const std::string kReceive = PTK_RECEIVE_BINARY;
const std::string kMailer = "From: Pat Example <pat@example.org>\n"
                            "To: sysop@bbs.example\n"
                            "Date: Tue, 04 Mar 2025 10:20:30 +0000\n"
                            "Subject: Hello\n"
                            "\n";

std::string mail(const std::string& body) { return kMailer + body; }

// A body of `bytes` bytes of wrappable lines, its last line `last`.
std::string big_body(std::size_t bytes, const std::string& last = "THE END") {
  std::string body;
  const std::string line = "The quick brown fox jumps over the lazy dog, again and again and again.\n";
  while (body.size() < bytes) body += line;
  return body + last + "\n";
}

// A temporary file of a delivery, as ptk-receive names it, hidden on the
// host and never a message name: ".ptk-receive-PID-N.tmp".
bool temporary_name(const std::string& name) {
  const std::string opening = ".ptk-receive-", ending = ".tmp";
  if (!name.starts_with(opening) || !name.ends_with(ending) || name.size() <= opening.size() + ending.size())
    return false;
  const std::string middle = name.substr(opening.size(), name.size() - opening.size() - ending.size());
  const std::size_t dash = middle.find('-');
  const auto digits = [](const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
  };
  return dash != std::string::npos && digits(middle.substr(0, dash)) && digits(middle.substr(dash + 1));
}

// Whether `bytes` is a whole message of this board for user 1: the header,
// the text after it ended by its one NUL, holding `last` just before it.
::testing::AssertionResult whole_message(const std::string& bytes, const std::string& last) {
  if (bytes.size() < 190 + 28 + 1) return ::testing::AssertionFailure() << "only " << bytes.size() << " bytes";
  if (std::string(bytes.data() + 0x24) != "1") return ::testing::AssertionFailure() << "toUser " << show(bytes.substr(0x24, 36));
  const std::size_t nul = bytes.find('\0', 190);
  if (nul != bytes.size() - 1)
    return ::testing::AssertionFailure() << bytes.size() << " bytes, the text's NUL at " << nul;
  if (!bytes.ends_with(last + "\r" + std::string(1, '\0')))
    return ::testing::AssertionFailure() << "it ends " << show(bytes.substr(bytes.size() - std::min<std::size_t>(bytes.size(), 60)));
  return ::testing::AssertionSuccess();
}

class ReceiveFault : public ::testing::Test {
 protected:
  void SetUp() override {
    board::make_dir(dir_ / "NETMAIL");
    board::make_dir(dir_ / "DATA");
    config("10");
    test::spit(dir_ / "DATA/USER.LST", board::user_lst({{"SYSOP", "PAT"}, {"DARK STAR", "ROBIN"}}, 1024));
    put_mail(mail("Hello from the Internet.\n"));
  }
  void config(const std::string& max_search, const std::string& netmail = "NETMAIL\\") {
    test::spit(dir_ / "PTK.CFG", board::cfg(netmail, "DATA\\", max_search, "Test BBS", "1024", "500"));
  }
  void put_mail(const std::string& bytes) { test::spit(dir_ / "mail", bytes); }
  void put_message(const std::string& name) {
    test::spit(dir_ / ("NETMAIL/" + name), board::message("G", "1", "S", "D", board::gateway_text({name})));
  }
  // One delivery of the file `mail` in the board, to the sysop.
  test::Child child(std::vector<std::string> extra = {}) const {
    test::Child c{dir_.path};
    c.args = std::move(extra);
    c.args.push_back("sysop@bbs.example");
    c.stdin_path = dir_ / "mail";
    return c;
  }
  // Runs it and checks that it told its status as a mail server reads it:
  // nothing on standard output, and on standard error nothing when the
  // mail was delivered, else one line naming the program.
  test::Outcome receive(const test::Child& c) {
    const test::Outcome o = test::run_program(kReceive, c);
    EXPECT_EQ(o.out, "");
    if (o.status == 0) {
      EXPECT_EQ(o.err, "");
    } else {
      EXPECT_TRUE(o.err.starts_with("ptk-receive: ") && o.err.ends_with("\n") &&
                  o.err.find('\n') == o.err.size() - 1)
          << show(o.err);
    }
    return o;
  }
  test::Outcome receive() { return receive(child()); }
  std::vector<std::string> netmail() const { return test::names_in(dir_ / "NETMAIL"); }

  test::TempDir dir_;
};

// A tmpfs of 64 KB mounted on a directory for as long as the guard lives;
// `why_not` says why it could not be mounted.
struct SmallDisk {
  explicit SmallDisk(const std::string& dir) : path(dir) {
    if (::geteuid() != 0) {
      why_not = "only root can mount a small tmpfs";
    } else if (::mount("tmpfs", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0777") != 0) {
      why_not = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    } else {
      mounted = true;
    }
  }
  ~SmallDisk() {
    if (mounted && ::umount2(path.c_str(), MNT_DETACH) != 0)
      ADD_FAILURE() << "cannot unmount the tmpfs at " << path << ": " << std::strerror(errno);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  std::string path, why_not;
  bool mounted = false;
};

// Fills the file system of `path` up, with a file of that name.
void fill_up(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  const std::string block(4096, 'f');
  int err = 0;
  for (;;) {
    if (::write(fd, block.data(), block.size()) < 0) {
      err = errno;
      break;
    }
  }
  ::close(fd);
  ASSERT_EQ(err, ENOSPC) << std::strerror(err);
}

// A netmail directory on a disk with no room left: the server is to try
// again later, and nothing of the mail stays behind, so that the retry,
// once there is room, delivers it whole.
TEST_F(ReceiveFault, FullDiskIsATemporaryFailureAndLeavesNothing) {
  const SmallDisk disk(dir_ / "NETMAIL");
  if (!disk.mounted) GTEST_SKIP() << disk.why_not;
  struct Case {
    const char* what;
    std::string mail;
    bool filled;
  } cases[] = {
      {"a message larger than the disk", mail(big_body(150000)), false},
      {"a small message on a disk already full", mail("Hello.\n"), true},
  };
  for (const Case& c : cases) {
    put_mail(c.mail);
    if (c.filled) fill_up(dir_ / "NETMAIL/filler");
    const test::Outcome o = receive(child({"--max-text", "1000000"}));
    EXPECT_EQ(o.status, 75) << c.what << ": " << o.err;
    EXPECT_NE(o.err.find("No space left on device"), std::string::npos) << c.what << ": " << o.err;
    EXPECT_EQ(netmail(), c.filled ? std::vector<std::string>{"filler"} : std::vector<std::string>{}) << c.what;
    ::unlink((dir_ / "NETMAIL/filler").c_str());
  }
  // With room again, the retry of the small one goes through.
  const test::Outcome o = receive();
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(netmail(), std::vector<std::string>{"1.MSG"});
  EXPECT_TRUE(whole_message(test::slurp(dir_ / "NETMAIL/1.MSG"), "Hello."));
}

// A message larger than the file size the program may write (the limit
// its mail server runs it under) will never fit, however often it is
// tried: a file that cannot be made, said to be the limit, and nothing
// left.  A smaller mail under the same limit is delivered.
TEST_F(ReceiveFault, FileSizeLimitIsPermanentAndLeavesNothing) {
  test::Child c = child();
  c.file_size_limit = 8192;
  put_mail(mail(big_body(20000)));
  test::Outcome o = receive(c);
  EXPECT_EQ(o.status, 73) << o.err;
  EXPECT_NE(o.err.find("File too large"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("--max-text"), std::string::npos) << o.err;
  EXPECT_EQ(netmail(), std::vector<std::string>{});

  put_mail(mail(big_body(5000)));
  o = receive(c);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(netmail(), std::vector<std::string>{"1.MSG"});
  EXPECT_TRUE(whole_message(test::slurp(dir_ / "NETMAIL/1.MSG"), "THE END"));
}

TEST_F(ReceiveFault, NetmailDirectoryTheUserMayNotWriteIn) {
  if (!test::permissions_count()) GTEST_SKIP() << "cannot drop root here";
  put_message("1.MSG");
  test::open_to_all(dir_.path);
  ::chmod((dir_ / "NETMAIL").c_str(), 0555);
  test::Child c = child();
  c.as_nobody = true;
  const test::Outcome o = receive(c);
  EXPECT_EQ(o.status, 73) << o.err;
  EXPECT_NE(o.err.find("Permission denied"), std::string::npos) << o.err;
  EXPECT_EQ(netmail(), std::vector<std::string>{"1.MSG"});
}

// A board whose PTK.CFG the tosser refuses gets no message: it would never
// be tossed.  PTK itself refuses each of these boards, for the same reason.
TEST_F(ReceiveFault, BoardTheTosserRefuses) {
  struct Case {
    const char* what;
    std::string cfg;  // PTK.CFG, or "none"
    bool netmail_dir;  // whether NETMAIL exists (as a directory; else as a file when "file")
    bool netmail_file;
  } cases[] = {
      {"no PTK.CFG", "none", true, false},
      {"a netmail directory that is missing", board::cfg("NETMAIL\\", "DATA\\", "10", "B", "1024", "500"), false, false},
      {"a netmail directory that is a file", board::cfg("NETMAIL\\", "DATA\\", "10", "B", "1024", "500"), false, true},
      {"a netmail directory without its backslash", board::cfg("NETMAIL", "DATA\\", "10", "B", "1024", "500"), true, false},
      {"a search threshold of 1", board::cfg("NETMAIL\\", "DATA\\", "1", "B", "1024", "500"), true, false},
      {"a drive nothing maps", board::cfg("Q:\\NETMAIL\\", "DATA\\", "10", "B", "1024", "500"), true, false},
  };
  for (const Case& k : cases) {
    std::filesystem::remove_all(dir_ / "NETMAIL");
    ::unlink((dir_ / "PTK.CFG").c_str());
    if (k.netmail_dir) board::make_dir(dir_ / "NETMAIL");
    if (k.netmail_file) test::spit(dir_ / "NETMAIL", "");
    if (k.cfg != "none") test::spit(dir_ / "PTK.CFG", k.cfg);

    const test::Outcome o = receive();
    EXPECT_EQ(o.status, 78) << k.what << ": " << o.err;
    if (k.netmail_dir) {
      EXPECT_EQ(netmail(), std::vector<std::string>{}) << k.what;
    }
    if (k.netmail_file) {
      EXPECT_EQ(test::slurp(dir_ / "NETMAIL"), "") << k.what;
    }

    const test::Outcome ptk = test::run_ptk({dir_.path});
    EXPECT_EQ(ptk.status, 1) << k.what << ": " << show(ptk.out);
    // The same reason, in the tosser's words.
    const std::string prefix = "ptk-receive: PTK.CFG: ";
    if (o.err.starts_with(prefix)) {
      const std::string why = o.err.substr(prefix.size(), o.err.size() - prefix.size() - 1);
      EXPECT_NE(ptk.out.find(why + "!"), std::string::npos) << k.what << ": " << show(ptk.out) << " vs " << why;
    } else {
      EXPECT_NE(ptk.out.find("You must have PTK.CFG"), std::string::npos) << k.what << ": " << show(ptk.out);
    }
  }
}

// Without a readable USER.LST nobody can be looked up, and the tosser
// itself leaves its messages waiting then: the mail waits too, in the
// server's queue, until the board's user list is back.
TEST_F(ReceiveFault, UserListThatCannotBeReadMakesTheMailWait) {
  for (const bool as_directory : {false, true}) {
    ::unlink((dir_ / "DATA/USER.LST").c_str());
    if (as_directory) board::make_dir(dir_ / "DATA/USER.LST");
    const test::Outcome o = receive();
    EXPECT_EQ(o.status, 75) << o.err;
    EXPECT_NE(o.err.find("USER.LST"), std::string::npos) << o.err;
    EXPECT_EQ(netmail(), std::vector<std::string>{});
    ::rmdir((dir_ / "DATA/USER.LST").c_str());
  }
  test::spit(dir_ / "DATA/USER.LST", board::user_lst({{"SYSOP", "PAT"}}, 1024));
  EXPECT_EQ(receive().status, 0);
  EXPECT_EQ(netmail(), std::vector<std::string>{"1.MSG"});
}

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

// Killed (SIGKILL) at random moments while it reads, converts and writes a
// big mail: afterwards every n.MSG is the whole message, and what a kill
// leaves is at most a temporary file, which the tosser passes by while it
// tosses every message.
TEST_F(ReceiveFault, KilledAtRandomLeavesWholeMessagesOnly) {
  unsigned seed = std::random_device{}();
  if (const char* s = std::getenv("PTK_KILL_SEED")) seed = static_cast<unsigned>(std::strtoul(s, nullptr, 10));
  std::mt19937 random(seed);
  config("200");
  put_mail(mail(big_body(2 << 20)));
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

  int delivered = 1, killed = 0;
  constexpr int kRounds = 40;
  for (int round = 0; round < kRounds; ++round) {
    test::Running r = test::start_program(kReceive, c);
    if (round % 3 == 0) {
      // Any moment of the whole delivery.
      std::this_thread::sleep_for(std::chrono::microseconds(
          std::uniform_int_distribution<long>(0, static_cast<long>(took.count() * 5 / 4))(random)));
    } else {
      // The short while the message is being written and named: from when
      // its temporary file appears.
      const auto give_up = std::chrono::steady_clock::now() + 4 * took;
      while (std::chrono::steady_clock::now() < give_up && !writing()) {
      }
      std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<long>(0, 1500)(random)));
    }
    ::kill(r.pid(), SIGKILL);
    o = r.finish();
    if (o.signal == SIGKILL) {
      ++killed;
      for (const std::string& name : netmail())
        if (temporary_name(name)) left.insert(name);
    } else {
      ASSERT_EQ(o.status, 0) << o.err;
      ++delivered;
    }
  }
  std::cout << "seed " << seed << " (PTK_KILL_SEED): " << killed << " of " << kRounds << " killed\n";

  int messages = 0, temporaries = 0;
  for (const std::string& name : netmail()) {
    if (temporary_name(name)) {
      ++temporaries;
      continue;
    }
    ++messages;
    EXPECT_TRUE(test::same_bytes(test::slurp(dir_ / ("NETMAIL/" + name)), reference)) << name << ", seed " << seed;
  }
  EXPECT_GE(messages, delivered) << "seed " << seed;
  EXPECT_LE(messages, kRounds + 1);
  EXPECT_EQ(messages + temporaries, static_cast<int>(netmail().size())) << "seed " << seed;

  // The tosser tosses each message and passes the temporary files by.
  const test::Outcome ptk = test::run_ptk({dir_.path});
  EXPECT_EQ(ptk.status, 0) << show(ptk.out);
  EXPECT_EQ(show(ptk.out), "") << "seed " << seed;
  EXPECT_EQ(records_for_user_1(test::slurp(dir_ / "DATA/INTERNET.DAT")), messages) << "seed " << seed;
  for (const std::string& name : netmail()) EXPECT_TRUE(temporary_name(name)) << name << " left by the tosser";
  EXPECT_EQ(static_cast<int>(netmail().size()), temporaries);
  std::cout << messages << " messages, " << temporaries << " temporary files left by kills\n";
}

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

}  // namespace

namespace {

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
    for (std::size_t i = 0; i < (96u << 20) / 57; ++i) put(line);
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
  const std::string kept = msg.substr(190, msg.size() - 191);
  // The text part is 8 MB: all of it that the message does not show is
  // counted as left out (and so is the line naming the attachment, which
  // came after it).
  const std::size_t from = kept.find("\r\r") + 2;  // after the empty line that ends the header lines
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
