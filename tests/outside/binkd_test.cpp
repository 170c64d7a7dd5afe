// SPDX-License-Identifier: Apache-2.0
// Netmail over binkp between two real binkd: the far node sends a packet
// that crashwrite made; the board's binkd receives it and, at the end of
// the session, runs the exec line of docs/mailers.md as a sysop copies it
// (only the board's paths put in), which tosses with crashmail and
// delivers with PTK.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/netmail_layout.h"
#include "tests/oracle/expected_record.h"
#include "tests/outside/crashmail_prefs.h"
#include "tests/outside/doc_lines.h"
#include "tests/test_programs.h"
#include "tests/test_support.h"
#include "tools/board_maker.h"

namespace {

const char* const kSbinPath = "/usr/sbin:/usr/bin:/sbin:/bin";
constexpr std::size_t kPacketHeader = 58;  // an FTS-0001 packet's header; packed messages follow

// A binkd of its own under `root` (its log, outbound, inbound and partial
// files there), listening on loopback only, with the other node as its one
// link.
std::string binkd_cfg(const std::string& root, const std::string& address, int port, const std::string& peer,
                      int peer_port, const std::string& exec) {
  std::string cfg = "log " + root + "/binkd.log\n"
                    "loglevel 6\n"
                    "domain fidonet " + root + "/out 2\n"
                    "address " + address + "@fidonet\n"
                    "sysname \"" + address + "\"\n"
                    "sysop \"Sam Sysop\"\n"
                    "location \"Loopback\"\n"
                    "nodeinfo 115200,TCP,BINKP\n"
                    "inbound " + root + "/in\n"
                    "inbound-nonsecure " + root + "/in\n"
                    "temp-inbound " + root + "/tmp\n"
                    "listen 127.0.0.1:" + std::to_string(port) + "\n"
                    "node " + peer + "@fidonet 127.0.0.1:" + std::to_string(peer_port) + " -\n";
  if (!exec.empty()) cfg += exec + "\n";
  return cfg;
}

// Waits until `path` holds `what` after the first `after`.
bool wait_for_text(const std::string& path, const std::string& after, const std::string& what) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    const std::string text = test::exists(path) ? test::slurp(path) : "";
    const std::size_t at = text.find(after);
    if (at != std::string::npos && text.find(what, at) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// What the NUL-ended field of a stored message's header at `at` holds.
std::string field(const std::string& msg, std::size_t at, std::size_t width) {
  const std::string f = msg.substr(at, width);
  return f.substr(0, f.find('\0'));
}

struct Letter {
  const char* to;
  int user;                 // 0: nobody on the board
  std::string text;         // as crashwrite is given it
  bool msgid;               // whether crashwrite gives it a ^AMSGID
  std::string fido_lines;   // what a reader sees, in code page 437, each line ended by CR
};

TEST(Binkd, ExecLineOfTheDocsTossesAndDelivers) {
  const std::string binkd = test::find_program("binkd", kSbinPath);
  const std::string crashmail = test::find_program("crashmail");
  const std::string crashwrite = test::find_program("crashwrite");
  if (binkd.empty()) GTEST_SKIP() << "binkd is not installed here (apt-get install binkd); CI installs it";
  if (crashmail.empty() || crashwrite.empty())
    GTEST_SKIP() << "crashmail is not installed here (apt-get install crashmail); CI installs it";
  std::string docs_line = test::doc_block(test::doc_page("mailers.md"), "binkd exec");
  ASSERT_FALSE(docs_line.empty());
  docs_line.pop_back();  // its line end

  test::TempDir dir;
  for (const char* d : {"far/out", "far/in", "far/tmp", "our/out", "our/in", "our/tmp", "drive/FD/NETMAIL",
                        "drive/WWIV/DATA", "cm/tmp", "cm/outbound", "cm/bad", "ref/in", "ref/NETMAIL", "ref/tmp",
                        "ref/outbound", "ref/bad", "texts"})
    board::make_dir(dir / d);
  test::spit(dir / "drive/WWIV/PTK.CFG",
             board::cfg("C:\\FD\\NETMAIL\\", "C:\\WWIV\\DATA\\", "10", "Test BBS", "1024", "500"));
  test::spit(dir / "drive/WWIV/DATA/USER.LST",
             board::user_lst({{"SYSOP", "Sam Sysop"}, {"JANE DOE", "Jane Doe"}, {"BIG BOB", "Robert Roe"}}, 1024));
  test::spit(dir / "crashmail.prefs", test::crashmail_prefs(dir / "cm", dir / "our/in", dir / "drive/FD/NETMAIL"));

  const std::vector<Letter> letters = {
      {"JANE DOE", 2, "\x01" "CHRS: LATIN-1 2\nCaf\xe9 au lait, na\xefve\nsecond line\n", true,
       "Caf\x82 au lait, na\x8bve\rsecond line\r"},
      {"Robert Roe", 3, "By real name, with no MSGID\nlast line\n", false,
       "By real name, with no MSGID\rlast line\r"},
      {"sysop", 1, "\x01REPLYADDR joe@example.org\nTo the sysop by alias\n", true, "To the sysop by alias\r"},
      {"Nobody Here", 0, "For nobody\n", true, ""},
  };
  // crashwrite makes a packet of each letter; the far node sends them as
  // one packet: the first one's header, every packed message, two NULs.
  std::string packet;
  for (std::size_t i = 0; i < letters.size(); ++i) {
    const std::string n = std::to_string(i);
    board::make_dir(dir / ("texts/" + n));
    test::spit(dir / ("texts/" + n + ".txt"), letters[i].text);
    std::vector<std::string> args = {"DIR", dir / ("texts/" + n), "FROMNAME", "Joe Far", "FROMADDR", "2:200/100",
                                     "TONAME", letters[i].to, "TOADDR", "2:200/108", "SUBJECT", "Letter " + n,
                                     "TEXT", dir / ("texts/" + n + ".txt")};
    if (!letters[i].msgid) args.push_back("NOMSGID");
    const test::Outcome made = test::run_program(crashwrite, {dir.path, args});
    ASSERT_EQ(made.status, 0) << made.out << made.err;
    const std::vector<std::string> names = test::names_in(dir / ("texts/" + n));
    ASSERT_EQ(names.size(), 1u);
    const std::string one = test::slurp(dir / ("texts/" + n + "/" + names[0]));
    ASSERT_GT(one.size(), kPacketHeader + 2);
    ASSERT_EQ(one.substr(one.size() - 2), std::string(2, '\0')) << "a packet ends with two NULs";
    if (packet.empty()) packet = one.substr(0, kPacketHeader);
    packet += one.substr(kPacketHeader, one.size() - kPacketHeader - 2);
  }
  packet += std::string(2, '\0');

  // What crashmail makes of that packet, tossed apart from binkd: the
  // gateway's text of each message is read from these bytes.
  test::spit(dir / "ref/in/00000001.pkt", packet);
  test::spit(dir / "ref.prefs", test::crashmail_prefs(dir / "ref", dir / "ref/in", dir / "ref/NETMAIL"));
  const test::Outcome ref = test::run_program(crashmail, {dir.path, {"SETTINGS", dir / "ref.prefs", "TOSS", "SCAN"}});
  ASSERT_EQ(ref.status, 0) << ref.out << ref.err;
  std::string gateway, fido;
  std::vector<std::string> left = {"1.msg"};
  for (std::size_t i = 0; i < letters.size(); ++i) {
    const std::string name = std::to_string(i + 2) + ".msg";
    ASSERT_TRUE(test::exists(dir / ("ref/NETMAIL/" + name))) << test::slurp(dir / "ref/crashmail.log");
    const std::string msg = test::slurp(dir / ("ref/NETMAIL/" + name));
    ASSERT_EQ(field(msg, 36, 36), letters[i].to) << name;
    if (letters[i].user == 0) {
      left.push_back(name);
      continue;
    }
    gateway +=
        oracle::expected_record(letters[i].user, "Joe Far", oracle::converted_text(msg.substr(netmail::kTextStart)));
    fido += oracle::expected_record(letters[i].user, "Joe Far", oracle::converted_text(letters[i].fido_lines));
  }

  // The docs' line with this board's paths, and the same line with the
  // gateway's text mode, which shows what --text=fido mends.
  const std::string ours = test::in_place_of(docs_line, {{"/srv/bbs/c", dir / "drive"},
                                                          {"/etc/crashmail/crashmail.prefs", dir / "crashmail.prefs"},
                                                          {"/usr/bin/ptk", test::kPtk}});
  const std::string as_gateway = test::in_place_of(ours, {{" --text=fido", " --text=gateway"}});
  ASSERT_FALSE(HasFailure()) << docs_line;
  ASSERT_NE(gateway, fido);

  for (const auto& [exec, expected] : {std::pair<std::string, const std::string&>{ours, fido},
                                       std::pair<std::string, const std::string&>{as_gateway, gateway}}) {
    SCOPED_TRACE(exec);
    for (const std::string& name : test::names_in(dir / "drive/FD/NETMAIL"))
      std::filesystem::remove(dir / ("drive/FD/NETMAIL/" + name));
    std::filesystem::remove(dir / "drive/WWIV/DATA/INTERNET.DAT");
    std::filesystem::remove(dir / "our/binkd.log");
    const int our_port = test::free_port(), far_port = test::free_port();
    ASSERT_NE(our_port, 0);
    ASSERT_NE(far_port, 0);
    test::spit(dir / "our/binkd.cfg", binkd_cfg(dir / "our", "2:200/108", our_port, "2:200/100", far_port, exec));
    test::spit(dir / "far/binkd.cfg", binkd_cfg(dir / "far", "2:200/100", far_port, "2:200/108", our_port, ""));
    test::spit(dir / "far/out/00c8006c.out", packet);  // netmail for 2:200/108 in binkd's outbound

    test::Running server = test::start_program(binkd, {dir / "our", {"-s", dir / "our/binkd.cfg"}});
    ASSERT_TRUE(wait_for_text(dir / "our/binkd.log", "BEGIN", "listen on 127.0.0.1:" + std::to_string(our_port)))
        << "the board's binkd never listened";
    const test::Outcome call =
        test::run_program(binkd, {dir / "far", {"-p", "-P", "2:200/108", dir / "far/binkd.cfg"}});
    EXPECT_EQ(call.status, 0) << call.out << call.err << test::slurp(dir / "far/binkd.log");
    // binkd runs the line when the session is over and logs its status.
    const bool ran = wait_for_text(dir / "our/binkd.log", "executing `", "] rc=");
    ::kill(server.pid(), SIGTERM);
    const test::Outcome served = server.finish();
    const std::string log = test::slurp(dir / "our/binkd.log");
    ASSERT_TRUE(ran) << log << served.out << served.err;
    EXPECT_NE(log.find("] rc=0\n"), std::string::npos) << log << served.out << served.err;

    EXPECT_FALSE(test::exists(dir / "far/out/00c8006c.out")) << "the far node never sent its packet";
    EXPECT_EQ(test::names_in(dir / "our/in"), std::vector<std::string>{}) << "crashmail left the inbound";
    EXPECT_TRUE(test::same_bytes(test::slurp(dir / "drive/WWIV/DATA/INTERNET.DAT"), expected));
    EXPECT_EQ(test::names_in(dir / "drive/FD/NETMAIL"), left);
  }
}

}  // namespace
