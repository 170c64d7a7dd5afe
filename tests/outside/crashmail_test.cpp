// SPDX-License-Identifier: Apache-2.0
// Netmail as a real FidoNet tosser leaves it: crashwrite makes the packets,
// crashmail tosses them into a *.MSG netmail area (lower-case names, its
// highwater mark in 1.msg), and PTK delivers what crashmail wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

#include <map>
#include <filesystem>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "common/netmail_layout.h"
#include "tests/oracle/expected_fido_text.h"
#include "tests/oracle/expected_record.h"
#include "tests/outside/crashmail_prefs.h"
#include "tests/test_programs.h"
#include "tests/test_support.h"
#include "tools/board_maker.h"

namespace {

// A NUL-ended field of a stored message's header.
std::string field(const std::string& msg, std::size_t at, std::size_t width) {
  const std::string f = msg.substr(at, width);
  return f.substr(0, f.find('\0'));
}

// ifmail, the Internet-to-FidoNet gateway of Debian's ifgate: setuid ftn,
// so it writes into directories open to all.
const char* const kIfmail = "/usr/lib/ifmail/ifmail";

// Whether an Internet mail also goes through ifmail into the same toss.
class Crashmail : public ::testing::TestWithParam<bool> {};

TEST_P(Crashmail, PtkDeliversWhatCrashmailTossed) {
  const bool via_ifmail = GetParam();
  if (via_ifmail && !test::exists(kIfmail))
    GTEST_SKIP() << "ifmail is not installed here (apt-get install ifgate); CI installs it";
  if (via_ifmail && ::access(kIfmail, X_OK) != 0)
    GTEST_SKIP() << kIfmail << " cannot be run by this user: it runs for root and group news only";
  const std::string crashmail = test::find_program("crashmail");
  const std::string crashwrite = test::find_program("crashwrite");
  if (crashmail.empty() || crashwrite.empty())
    GTEST_SKIP() << "crashmail is not installed here (apt-get install crashmail); CI installs it";

  test::TempDir dir;
  for (const char* d : {"NETMAIL", "DATA", "pkt", "inbound", "outbound", "tmp", "bad", "texts"})
    board::make_dir(dir / d);
  test::spit(dir / "PTK.CFG", board::cfg("NETMAIL\\", "DATA\\", "10", "Test BBS", "1024", "500"));
  test::spit(dir / "DATA/USER.LST", board::user_lst({{"SYSOP", "Sam Sysop"},
                                                     {"JANE DOE", "Jane Doe"},
                                                     {"BIG BOB", "Robert Roe"},
                                                     {"MARK TWAIN", "John Smith"}},
                                                    1024));
  test::spit(dir / "crashmail.prefs", test::crashmail_prefs(dir.path, dir / "inbound", dir / "NETMAIL"));

  struct Letter {
    const char* to;
    int user;  // 0: nobody on the board
    std::string text;
  };
  const std::vector<Letter> letters = {
      {"3", 3, std::string("By number, caf\xe9 au lait\nsecond line\n")},
      {"jane DOE", 2, "By alias in another case: " + std::string(400, 'x') + "\nend\n"},
      {"john.smith", 4, ""},
      {"Nobody Here", 0, "For nobody\n"},
  };
  std::map<std::string, int> user_of;
  for (std::size_t i = 0; i < letters.size(); ++i) {
    const std::string text = dir / ("texts/" + std::to_string(i) + ".txt");
    test::spit(text, letters[i].text);
    const test::Outcome made =
        test::run_program(crashwrite, {dir.path, {"DIR", dir / "pkt", "FROMNAME", "Joe Far", "FROMADDR", "2:200/100",
                                                  "TONAME", letters[i].to, "TOADDR", "2:200/108", "SUBJECT",
                                                  "Letter " + std::to_string(i), "TEXT", text}});
    ASSERT_EQ(made.status, 0) << made.out << made.err;
    user_of[letters[i].to] = letters[i].user;
  }
  std::size_t written = letters.size();
  if (via_ifmail) {
    // An Internet mail for "john.smith" at this node, gated into a packet.
    test::spit(dir / "mail.txt",
               "From: Alice Example <alice@example.org>\n"
               "To: john.smith@f108.n200.z2.fidonet\n"
               "Subject: From the Internet\n"
               "Date: Thu, 24 Dec 2026 11:00:00 +0000\n"
               "Message-ID: <1@example.org>\n"
               "\n"
               "Hello from the Internet.\nSecond line.\n");
    test::spit(dir / "ifmail.config",
               "address 2:200/100\nmyfqdn gate.example.org\n"
               "logfile " + dir / "iflog" + "\ndebugfile " + dir / "ifdebug" + "\n"
               "inbound " + dir / "ifout" + "\noutbound " + dir / "ifout" + "\n"
               "database " + dir / "ifdbm" + "\nsequencer " + dir / "ifseq" + "\nmsgidbm " + dir / "ifmsgids" + "\n"
               "maptabdir /usr/lib/ifmail/maptabs\ndefaultftnchar cp437\ndefaultrfcchar iso-8859-1\n"
               "domtrans .fidonet .ftn\nmaxmsize 123000\n");
    board::make_dir(dir / "ifout");
    test::open_to_all(dir.path);
    test::Child gate{dir.path, {"-I" + dir / "ifmail.config", "-rf108.n200.z2.fidonet", "john.smith@f108.n200.z2.fidonet"}};
    gate.stdin_path = dir / "mail.txt";
    const test::Outcome gated = test::run_program(kIfmail, gate);
    ASSERT_EQ(gated.status, 0) << gated.out << gated.err;
    // ifmail leaves an open packet in its outbound, named for the node;
    // crashmail tosses it under a packet's name.
    const std::vector<std::string> out = test::names_in(dir / "ifout");
    ASSERT_EQ(out, std::vector<std::string>{"00c8006c.out"});
    test::spit(dir / "pkt/00c8006c.pkt", test::slurp(dir / "ifout/00c8006c.out"));
    user_of["john smith"] = 4;
    ++written;
  }
  const test::Outcome tossed = test::run_program(
      crashmail, {dir.path, {"SETTINGS", dir / "crashmail.prefs", "TOSSDIR", dir / "pkt", "NOSECURITY"}});
  ASSERT_EQ(tossed.status, 0) << tossed.out << tossed.err;
  const test::Outcome scanned =
      test::run_program(crashmail, {dir.path, {"SETTINGS", dir / "crashmail.prefs", "SCAN"}});
  ASSERT_EQ(scanned.status, 0) << scanned.out << scanned.err;

  // What crashmail wrote, read before PTK runs.
  const std::vector<std::string> before = test::names_in(dir / "NETMAIL");
  ASSERT_EQ(before.size(), written + 1) << test::slurp(dir / "crashmail.log");
  const std::string mark = test::slurp(dir / "NETMAIL/1.msg");
  EXPECT_EQ(field(mark, 36, 36), "All");  // the highwater mark's addressee
  // The records of both text modes: the gateway's (from byte 218, every
  // byte converted) and a FidoNet tosser's (--text=fido: from byte 190,
  // the kludges dropped).
  std::string gateway, fido;
  std::vector<std::string> kept = {"1.msg"};
  std::vector<std::pair<std::string, std::string>> messages;
  for (std::size_t n = 2; n <= written + 1; ++n) {
    const std::string name = std::to_string(n) + ".msg";
    ASSERT_TRUE(test::exists(dir / ("NETMAIL/" + name))) << name;
    const std::string msg = test::slurp(dir / ("NETMAIL/" + name));
    messages.emplace_back(name, msg);
    const std::string to = field(msg, 36, 36);
    ASSERT_EQ(user_of.count(to), 1u) << name << " is addressed to " << to;
    if (user_of[to] == 0) {
      kept.push_back(name);
      continue;
    }
    const std::string from = field(msg, netmail::kFromUserOffset, netmail::kFromUserLen);
    const std::string after_kludge = msg.size() > netmail::kTextStart ? msg.substr(netmail::kTextStart) : "";
    gateway += oracle::expected_record(user_of[to], from, oracle::converted_text(after_kludge));
    const std::optional<std::string> text =
        oracle::fido_text(msg.size() > netmail::kHeaderSize ? msg.substr(netmail::kHeaderSize) : "");
    ASSERT_TRUE(text.has_value()) << name << ": the model cannot tell its text";
    ASSERT_EQ(text->find('\x01'), std::string::npos) << name << ": a kludge left in " << test::show(*text);
    fido += oracle::expected_record(user_of[to], from, *text);
  }
  std::sort(kept.begin(), kept.end());

  for (const auto& [args, expected] : {std::pair<std::vector<std::string>, const std::string&>{{}, gateway},
                                       std::pair<std::vector<std::string>, const std::string&>{{"--text=fido"}, fido}}) {
    SCOPED_TRACE(args.empty() ? "the gateway's text" : "--text=fido");
    // The area as crashmail left it.
    for (const auto& [name, bytes] : messages) test::spit(dir / ("NETMAIL/" + name), bytes);
    std::filesystem::remove(dir / "DATA/INTERNET.DAT");
    test::Child run{dir.path};
    run.args = args;
    const test::Outcome ptk = test::run_ptk(run);
    EXPECT_EQ(ptk.status, 0) << ptk.out << ptk.err;
    EXPECT_TRUE(test::same_bytes(test::slurp(dir / "DATA/INTERNET.DAT"), expected));
    EXPECT_EQ(test::names_in(dir / "NETMAIL"), kept);
    EXPECT_EQ(test::slurp(dir / "NETMAIL/1.msg"), mark);
  }
}

INSTANTIATE_TEST_SUITE_P(Chains, Crashmail, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "CrashwriteAndIfmail" : "Crashwrite";
                         });

}  // namespace
