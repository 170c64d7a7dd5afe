// SPDX-License-Identifier: Apache-2.0
// fetchmail and getmail, each over IMAP and POP3 with TLS, take the
// board's mail from a multidrop mailbox of a real dovecot and hand it to
// ptk-receive, with the lines docs/mail-server.md gives a sysop, read from
// the page; PTK then tosses what arrived.  Every user gets their mail, a
// mail for nobody on the board stays on the server and is reported, and a
// board in trouble keeps the mail on the server until it is mended.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/outside/doc_lines.h"
#include "tests/outside/private_dovecot.h"
#include "tests/outside/served_board.h"
#include "tests/test_support.h"

namespace {

struct Fetcher {
  const char* name;
  bool getmail;  // getmail, else fetchmail
  bool pop3;     // POP3, else IMAP
};

std::string name_of(const ::testing::TestParamInfo<Fetcher>& info) { return info.param.name; }
void PrintTo(const Fetcher& f, std::ostream* out) { *out << f.name; }

// A mail as the provider's server left it in the mailbox: who it was sent
// from (Return-Path:), the address this copy was for (X-Original-To:, when
// `envelope` is not empty), and the mail itself.
std::string provider_copy(const std::string& envelope, const std::string& from, const std::string& to,
                          const std::string& body) {
  std::string text = "Return-Path: <" + from + ">\nDelivered-To: bbs@example.net\n";
  if (!envelope.empty()) text += "X-Original-To: " + envelope + "\n";
  return text + "From: " + from + "\nTo: " + to + "\nSubject: Fetched\nDate: Tue, 22 Dec 2026 18:00:00 +0000\n\n" +
         body + "\nBye\n";
}

std::string at_board(const std::string& local) { return local + "@bbs.example.org"; }

// How many of the mails in `mailbox` hold `words`.
long holding(const std::vector<std::string>& mailbox, const std::string& words) {
  return std::count_if(mailbox.begin(), mailbox.end(),
                       [&](const std::string& m) { return m.find(words) != std::string::npos; });
}

// A dovecot with the board's mailbox, the board of the first run, and the
// fetcher set up for the user nobody (who owns the board) with the
// documentation's lines.
class FetchToBoard : public ::testing::TestWithParam<Fetcher> {
 protected:
  void SetUp() override {
    if (const std::string why = test::PrivateDovecot::unavailable(); !why.empty()) GTEST_SKIP() << why;
    program_ = test::find_program(GetParam().getmail ? "getmail" : "fetchmail");
    if (program_.empty())
      GTEST_SKIP() << (GetParam().getmail ? "getmail" : "fetchmail") << " is not installed here (apt-get install "
                   << (GetParam().getmail ? "getmail6" : "fetchmail") << "); CI installs it";
    ASSERT_EQ(::chmod(dir_.path.c_str(), 0755), 0);
    std::filesystem::create_directories(dir_ / "dovecot");
    dovecot_.emplace(dir_ / "dovecot");
    ASSERT_TRUE(dovecot_->start());
  }

  void make_board(const std::string& max_search) {
    board_.emplace(dir_.path, max_search);
    const std::string page = test::doc_page("mail-server.md");
    const Fetcher& f = GetParam();
    const int port = f.pop3 ? dovecot_->pop3_port() : dovecot_->imap_port();
    // The test's board and copy of ptk-receive; the dovecot here, on its
    // port, and its certificate.
    std::vector<test::InPlaceOf> changes = board_->in_place_of_the_sysops();
    std::string rc;
    if (f.getmail) {
      if (f.pop3) changes.push_back({"MultidropIMAPSSLRetriever", "MultidropPOP3SSLRetriever"});
      changes.push_back({"server = mail.example.net", "server = 127.0.0.1\nport = " + std::to_string(port)});
      changes.push_back({"/etc/ssl/certs/ca-certificates.crt", dovecot_->certificate()});
      rc = home_ + "/.getmail/getmailrc";
    } else {
      changes.push_back({"mail.example.net", "127.0.0.1 service " + std::to_string(port)});
      if (f.pop3) changes.push_back({"protocol imap", "protocol pop3"});
      rc = home_ + "/.fetchmailrc";
    }
    std::filesystem::create_directories(std::filesystem::path(rc).parent_path());
    test::spit(rc, test::in_place_of(test::doc_block(page, f.getmail ? "getmailrc" : "fetchmailrc"), changes));
    // Its rc file readable by its user only, as fetchmail demands.
    ASSERT_EQ(::chmod(rc.c_str(), 0600), 0);
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    for (const auto& e : std::filesystem::recursive_directory_iterator(home_))
      ASSERT_EQ(::chown(e.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(::chown(home_.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  }

  // One run of the fetcher, as nobody, in nobody's home: what it said.
  std::string fetch() {
    test::Child c;
    c.as_nobody = true;
    c.cwd = home_;
    // fetchmail trusts the authorities OpenSSL is told of; here, the one
    // certificate of the dovecot.
    c.env = {"HOME=" + home_, "SSL_CERT_FILE=" + dovecot_->certificate()};
    const test::Outcome o = test::run_program(program_, c);
    EXPECT_FALSE(o.timed_out);
    return "exit status " + std::to_string(o.status) + "\n" + o.out + o.err;
  }

  test::TempDir dir_;
  std::string home_ = dir_ / "home";
  std::optional<test::ServedBoard> board_;
  std::optional<test::PrivateDovecot> dovecot_;  // stops before the board goes
  std::string program_;
};

TEST_P(FetchToBoard, DeliversEveryUsersMailAndKeepsMailForNobody) {
  ASSERT_NO_FATAL_FAILURE(make_board("100"));
  struct Case {
    std::vector<std::string> envelopes;  // one copy in the mailbox for each
    std::string body;
    std::vector<int> users;  // none: it is for nobody on the board
  };
  const std::vector<Case> cases = {
      {{at_board("sysop")}, "The first mail, to the sysop by alias.", {1}},
      {{at_board("john.smith")}, "The second mail, to John by name.", {3}},
      {{at_board("Mary_Jones+lists")}, "The third mail, with underscores and a detail.", {4}},
      {{at_board("2")}, "The fourth mail, to user 2.", {2}},
      // Sent to two users: the provider left a copy for each.
      {{at_board("night.owl"), at_board("dark.star")}, "The fifth mail, to two users.", {2, 4}},
      {{at_board("nobody.here")}, "The sixth mail, to nobody.", {}},
  };
  for (const Case& c : cases) {
    std::string to;
    for (const std::string& e : c.envelopes) to += (to.empty() ? "" : ", ") + e;
    for (const std::string& e : c.envelopes) dovecot_->put(provider_copy(e, "alice@example.com", to, c.body));
  }
  const std::string said = fetch();
  // The mail for nobody stays, and the fetcher told why.
  const std::vector<std::string> left = dovecot_->mailbox();
  ASSERT_EQ(left.size(), 1u) << said << dovecot_->log();
  EXPECT_EQ(holding(left, "The sixth mail"), 1) << left[0];
  EXPECT_NE(said.find("ptk-receive: "), std::string::npos) << said;
  EXPECT_NE(said.find("nobody.here"), std::string::npos) << said;

  const test::Outcome ptk = board_->toss();
  ASSERT_EQ(ptk.status, 0) << ptk.out << ptk.err;
  EXPECT_EQ(board_->records().size(), 6u);
  for (const Case& c : cases) EXPECT_EQ(board_->users_with(c.body), c.users) << c.body;

  // Fetched again, the mail for nobody is tried again and stays; nothing
  // else arrives twice.
  const std::string again = fetch();
  EXPECT_EQ(dovecot_->mailbox().size(), 1u) << again;
  EXPECT_NE(again.find("nobody.here"), std::string::npos) << again;
  EXPECT_TRUE(test::names_in(board_->netmail()).empty());
}

// The board cannot take mail, once for want of its user list and once for
// want of a message number: the mail waits on the server, the fetcher says
// why, and the mail arrives, once, on the first fetch after the mending.
TEST_P(FetchToBoard, KeepsTheMailOnTheServerWhileTheBoardIsInTrouble) {
  ASSERT_NO_FATAL_FAILURE(make_board("3"));  // message numbers 1 and 2
  const std::string lst = board_->user_lst();

  dovecot_->put(provider_copy(at_board("sysop"), "alice@example.com", at_board("sysop"), "Waited for USER.LST."));
  ASSERT_EQ(::chmod(lst.c_str(), 0), 0);
  const std::string unreadable = fetch();
  EXPECT_EQ(holding(dovecot_->mailbox(), "Waited for USER.LST."), 1) << unreadable;
  EXPECT_NE(unreadable.find("ptk-receive: "), std::string::npos) << unreadable;
  EXPECT_NE(unreadable.find("USER.LST"), std::string::npos) << unreadable;
  EXPECT_TRUE(test::names_in(board_->netmail()).empty());
  ASSERT_EQ(::chmod(lst.c_str(), 0644), 0);
  const std::string mended = fetch();
  EXPECT_TRUE(dovecot_->mailbox().empty()) << mended;
  EXPECT_EQ(test::names_in(board_->netmail()), std::vector<std::string>{"1.MSG"}) << mended;

  board_->put_message(2);  // every number is taken now
  dovecot_->put(provider_copy(at_board("quiet.one"), "bob@example.net", at_board("quiet.one"), "Waited for room."));
  const std::string full = fetch();
  EXPECT_EQ(holding(dovecot_->mailbox(), "Waited for room."), 1) << full;
  EXPECT_NE(full.find("every message number"), std::string::npos) << full;
  ASSERT_EQ(board_->toss().status, 0);
  const std::string tossed = fetch();
  EXPECT_TRUE(dovecot_->mailbox().empty()) << tossed;
  ASSERT_EQ(board_->toss().status, 0);

  EXPECT_EQ(board_->records().size(), 3u);
  EXPECT_EQ(board_->users_with("Waited for USER.LST."), std::vector<int>{1});
  EXPECT_EQ(board_->users_with("Waited for room."), std::vector<int>{3});
}

// A mail without the envelope header: fetchmail takes its recipients from
// To: and Cc:, every user of the board among them in one delivery; getmail
// takes nothing but the header, leaves the mail and says so.
TEST_P(FetchToBoard, MailWithoutTheEnvelopeHeader) {
  ASSERT_NO_FATAL_FAILURE(make_board("100"));
  const std::string body = "No envelope, two users in To:.";
  dovecot_->put(provider_copy("", "carol@example.net", at_board("sysop") + ", " + at_board("dark.star"), body));
  const std::string said = fetch();
  if (GetParam().getmail) {
    EXPECT_EQ(holding(dovecot_->mailbox(), body), 1) << said;
    EXPECT_NE(said.find("envelope_recipient specified header missing"), std::string::npos) << said;
    EXPECT_TRUE(test::names_in(board_->netmail()).empty());
  } else {
    EXPECT_TRUE(dovecot_->mailbox().empty()) << said;
    ASSERT_EQ(board_->toss().status, 0);
    EXPECT_EQ(board_->users_with(body), (std::vector<int>{1, 2})) << said;
  }
}

// A delivery that ended well but warned (the netmail directory's flush
// failed after the message had its name) is done: the fetcher deletes the
// mail, and the next fetch brings no second copy.
TEST_P(FetchToBoard, ADeliveryThatWarnsIsNotTriedAgain) {
  const std::string strace = test::find_program("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed";
  ASSERT_NO_FATAL_FAILURE(make_board("100"));
  // ptk-receive itself, its directory flush made to fail (LeakSanitizer
  // cannot work under a tracer).
  const std::string warned = dir_ / "warned-ptk-receive";
  test::spit(warned, "#!/bin/sh\nASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" exec " + strace + " -f -qq -o /dev/null -e inject=fsync:error=EIO -P " +
                         board_->netmail() + " " + board_->program() + " \"$@\"\n");
  ASSERT_EQ(::chmod(warned.c_str(), 0755), 0);
  const std::string rc = home_ + (GetParam().getmail ? "/.getmail/getmailrc" : "/.fetchmailrc");
  test::spit(rc, test::in_place_of(test::slurp(rc), {{board_->program(), warned}}));

  dovecot_->put(provider_copy(at_board("sysop"), "alice@example.com", at_board("sysop"), "Delivered with a warning."));
  const std::string said = fetch();
  EXPECT_NE(said.find("was delivered, but cannot flush the directory"), std::string::npos) << said;
  EXPECT_TRUE(dovecot_->mailbox().empty()) << said;
  EXPECT_EQ(test::names_in(board_->netmail()), std::vector<std::string>{"1.MSG"}) << said;
  const std::string again = fetch();
  EXPECT_EQ(test::names_in(board_->netmail()), std::vector<std::string>{"1.MSG"}) << again;
}

INSTANTIATE_TEST_SUITE_P(Fetchers, FetchToBoard,
                         ::testing::Values(Fetcher{"FetchmailImap", false, false}, Fetcher{"FetchmailPop3", false, true},
                                           Fetcher{"GetmailImap", true, false}, Fetcher{"GetmailPop3", true, true}),
                         name_of);

}  // namespace
