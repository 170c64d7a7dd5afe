// SPDX-License-Identifier: Apache-2.0
// A real Postfix delivers mail for the board's domain through a pipe
// transport to ptk-receive, one recipient per delivery, with the lines
// docs/mail-server.md gives a sysop, read from the page: on a Postfix
// installed with no configuration of its own, and on one that already ran
// before the board's lines were added.  PTK then tosses what arrived, and
// every user reads the mail sent to them.  Mail for nobody on the board is
// bounced; mail that finds no message number free waits in the queue until
// PTK has tossed.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/outside/doc_lines.h"
#include "tests/outside/private_postfix.h"
#include "tests/outside/served_board.h"
#include "tests/test_support.h"

namespace {

const char* const kDomain = "bbs.example.org";

struct Mail {
  std::string from;                 // the envelope sender
  bool from_header;                 // whether the mail has a From: of its own
  std::vector<std::string> to;      // the envelope recipients, all in one SMTP transaction
  std::string subject;
  std::string body;                 // one line, found in no other mail
  std::vector<int> users;           // who gets it, in any order; none: every recipient is unknown
  // MIME header fields, each line ended by LF, and the body's parts after
  // the body's line; none for a plain mail.
  std::string mime = {};
  std::string parts = {};
};

std::string at_board(const std::string& local) { return local + "@" + kDomain; }

// The mail's text as a client submits it.
std::string mail_text(const Mail& m) {
  std::string text;
  if (m.from_header) text += "From: " + m.from + "\n";
  std::string to;
  for (const std::string& r : m.to) to += (to.empty() ? "" : ", ") + r;
  text += "To: " + to + "\n";
  text += "Subject: " + m.subject + "\n";
  text += "Date: Tue, 22 Dec 2026 18:00:00 +0000\n";
  text += "Message-ID: <" + std::to_string(std::hash<std::string>{}(m.body)) + "@example.com>\n";
  text += m.mime + "\n" + m.body + "\nBye\n" + m.parts;
  return text;
}

// The maillog lines about one recipient.
std::vector<std::string> log_lines_for(const std::string& log, const std::string& recipient) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line))
    if (line.find("to=<" + recipient + ">") != std::string::npos) lines.push_back(line);
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// What the sysop's machine has before the board's lines: Debian's
// master.cf, and for a Postfix that already runs Debian's main.cf of an
// Internet site.
const char* const kDebianMasterCf = "/usr/share/postfix/master.cf.dist";
const char* const kDebianMainCf = "/usr/share/postfix/main.cf.debian";

enum class Installed { with_no_configuration, already_running };

std::string installed_name(Installed how) {
  return how == Installed::with_no_configuration ? "WithNoConfiguration" : "AlreadyRunning";
}
std::string name_of(const ::testing::TestParamInfo<Installed>& info) { return installed_name(info.param); }
void PrintTo(Installed how, std::ostream* out) { *out << installed_name(how); }

// The board of the first run, and a Postfix set up with the
// documentation's lines, whose transport wwiv runs ptk-receive as nobody
// for every recipient in the board's domain.
class PostfixToBoard : public ::testing::TestWithParam<Installed> {
 protected:
  void SetUp() override {
    if (const std::string why = test::PrivatePostfix::unavailable(); !why.empty()) GTEST_SKIP() << why;
    swaks_ = test::find_program("swaks");
    if (swaks_.empty()) GTEST_SKIP() << "swaks is not installed here (apt-get install swaks); CI installs it";
    if (::getpwnam("nobody") == nullptr) GTEST_SKIP() << "there is no user nobody for the pipe to run as";
    for (const char* f : {kDebianMasterCf, kDebianMainCf})
      if (!test::exists(f)) GTEST_SKIP() << "no " << f << ": this is no Debian's Postfix";
  }

  // The board, with the maximum search threshold `max_search`, and Postfix
  // installed as `how`; with `local_mail`, delivering the mail of this
  // machine's users into mailboxes of its own.
  void start(const std::string& max_search, Installed how, bool local_mail = false) {
    board_.emplace(dir_.path, max_search);
    postfix_.emplace(dir_ / "postfix");
    if (local_mail) postfix_->deliver_local_mail();
    // The sysop's newaliases, with this Postfix's configuration directory.
    const std::string newaliases = "newaliases -C " + postfix_->conf();
    const std::string page = test::doc_page("mail-server.md");
    // The test's board, its copy of ptk-receive, and nobody for the user bbs.
    std::vector<test::InPlaceOf> changes = board_->in_place_of_the_sysops();
    changes.push_back({"user=bbs", "user=nobody"});
    const std::string master_cf =
        test::slurp(kDebianMasterCf) + test::in_place_of(test::doc_block(page, "postfix master.cf"), changes);
    const std::string board_lines = test::doc_block(page, "postfix main.cf");
    // The sysop's postfix, with this Postfix's configuration directory.
    const std::string commands = test::in_place_of(test::doc_block(page, "postfix start"),
                                                   {{"postfix ", "postfix -c " + postfix_->conf() + " "}});
    if (how == Installed::with_no_configuration) {
      const std::string new_main_cf = test::in_place_of(test::doc_block(page, "postfix main.cf for a new Postfix"),
                                                        {{"/var/log/postfix.log", postfix_->log_file()}});
      const std::string aliases = test::in_place_of(test::doc_block(page, "postfix aliases for a new Postfix"),
                                                    {{"newaliases", newaliases}});
      ASSERT_TRUE(postfix_->start(new_main_cf + board_lines, master_cf, aliases + commands));
    } else {
      // Its installation made the alias database, as Debian's does.
      const std::string running_main_cf = test::slurp(kDebianMainCf) + "myhostname = mail.bbs.example.org\n" +
                                          "maillog_file = " + postfix_->log_file() + "\n";
      ASSERT_TRUE(postfix_->start(running_main_cf, test::slurp(kDebianMasterCf),
                                  newaliases + "\npostfix -c " + postfix_->conf() + " start\n"));
      ASSERT_TRUE(postfix_->change(running_main_cf + board_lines, master_cf, commands));
    }
  }

  // Submits the mail over SMTP, as a client outside would.
  void submit(const Mail& m) {
    const std::string data = dir_ / ("mail" + std::to_string(++submitted_));
    test::spit(data, mail_text(m));
    std::string to;
    for (const std::string& r : m.to) to += (to.empty() ? "" : ",") + r;
    test::Child c;
    c.args = {"--server", "127.0.0.1:" + std::to_string(postfix_->port()), "--from", m.from, "--to", to, "--data",
              "@" + data, "--silent", "2"};
    c.deadline_ms = 20000;
    const test::Outcome o = test::run_program(swaks_, c);
    ASSERT_EQ(o.status, 0) << "swaks, to " << to << ": " << o.out << o.err << "\nthe log:\n" << postfix_->log();
  }

  test::TempDir dir_;
  std::optional<test::ServedBoard> board_;
  // Declared after the board, so that Postfix stops first.
  std::optional<test::PrivatePostfix> postfix_;
  std::string swaks_;
  int submitted_ = 0;
};

TEST_P(PostfixToBoard, DeliversEachRecipientToItsUserAndBouncesTheUnknown) {
  ASSERT_NO_FATAL_FAILURE(start("100", GetParam()));
  const std::vector<Mail> mails = {
      {"alice@example.com", true, {at_board("sysop")}, "By alias", "The first mail, to the sysop by alias.", {1}},
      {"bob@example.net", true, {at_board("john.smith")}, "By real name", "The second mail, to John by name.", {3}},
      {"eve@example.org", true, {at_board("Mary_Jones+lists")}, "Underscores and a detail",
       "The third mail, to Mary with underscores.", {4}},
      // No From: of its own: the envelope sender, from ${sender}, names who sent it.
      {"carol@example.net", false, {at_board("2")}, "By number", "The fourth mail, to user 2.", {2}},
      // Two users in one transaction: two deliveries, one recipient each.
      {"dan@example.com", true, {at_board("night.owl"), at_board("dark.star")}, "To two users",
       "The fifth mail, to two users by alias.", {4, 2}},
      {"dave@example.com", true, {at_board("nobody.here")}, "To nobody", "The sixth mail, to nobody.", {}},
  };
  for (const Mail& m : mails) ASSERT_NO_FATAL_FAILURE(submit(m));
  ASSERT_TRUE(postfix_->wait_until_empty(30000));

  const std::string log = postfix_->log();
  int delivered = 0;
  for (const Mail& m : mails) {
    for (const std::string& r : m.to) {
      const std::string lines = joined(log_lines_for(log, r));
      if (m.users.empty()) {
        EXPECT_NE(lines.find("relay=wwiv"), std::string::npos) << r << ":\n" << lines;
        EXPECT_NE(lines.find("status=bounced (user unknown"), std::string::npos) << r << ":\n" << lines;
        EXPECT_EQ(lines.find("status=sent"), std::string::npos) << r << ":\n" << lines;
      } else {
        EXPECT_NE(lines.find("relay=wwiv"), std::string::npos) << r << ":\n" << lines;
        EXPECT_NE(lines.find("status=sent"), std::string::npos) << r << ":\n" << lines;
        EXPECT_EQ(lines.find("status=bounced"), std::string::npos) << r << ":\n" << lines;
        EXPECT_EQ(lines.find("status=deferred"), std::string::npos) << r << ":\n" << lines;
        ++delivered;
      }
    }
  }
  // The bounce went back to the sender, whose domain is outside: it fails here.
  EXPECT_NE(joined(log_lines_for(log, "dave@example.com")).find("no mail leaves this test"), std::string::npos) << log;
  EXPECT_EQ(test::names_in(board_->netmail()).size(), static_cast<std::size_t>(delivered));

  const test::Outcome ptk = board_->toss();
  ASSERT_EQ(ptk.status, 0) << ptk.out << ptk.err;
  EXPECT_TRUE(test::names_in(board_->netmail()).empty()) << "every message is tossed";
  const std::vector<test::Record> got = board_->records();
  EXPECT_EQ(got.size(), static_cast<std::size_t>(delivered));
  for (const Mail& m : mails) {
    std::vector<int> users;
    for (const test::Record& r : got) {
      if (r.text.find(m.body) == std::string::npos) continue;
      users.push_back(r.user);
      EXPECT_NE(r.text.find("Subject: " + m.subject + "\n"), std::string::npos) << r.text;
      EXPECT_NE(r.text.find("From: " + m.from + "\n"), std::string::npos) << r.text;
      EXPECT_NE(r.text.find("Your mail from " + m.from + " has arrived"), std::string::npos) << r.text;
    }
    std::vector<int> expected = m.users;
    std::sort(users.begin(), users.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(users, expected) << "the users who got \"" << m.body << "\"";
  }
}

// A netmail directory whose every message number is taken: ptk-receive
// tells Postfix to try again later, Postfix keeps the mail, and delivers it
// once PTK has tossed the messages in the way.
TEST_P(PostfixToBoard, KeepsTheMailWhileEveryMessageNumberIsTaken) {
  ASSERT_NO_FATAL_FAILURE(start("3", GetParam()));  // message numbers 1 and 2
  for (int n : {1, 2}) board_->put_message(n);
  const Mail m{"alice@example.com", true, {at_board("quiet.one")}, "It waited", "This mail waited for room.", {3}};
  ASSERT_NO_FATAL_FAILURE(submit(m));
  const std::string to = "to=<" + m.to[0] + ">";
  ASSERT_TRUE(postfix_->wait_for_log_line({to, "relay=wwiv", "status=deferred", "every message number"}, 30000));
  EXPECT_NE(postfix_->queue().find(m.to[0]), std::string::npos) << "the mail waits in the queue";

  ASSERT_EQ(board_->toss().status, 0);
  ASSERT_EQ(board_->records().size(), 2u);
  postfix_->flush();
  ASSERT_TRUE(postfix_->wait_for_log_line({to, "relay=wwiv", "status=sent"}, 30000));
  ASSERT_TRUE(postfix_->wait_until_empty(30000));
  ASSERT_EQ(board_->toss().status, 0);
  const std::vector<test::Record> got = board_->records();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[2].user, 3);
  EXPECT_NE(got[2].text.find(m.body), std::string::npos) << got[2].text;
}

// A mail for nobody on the board from a user of this machine: its bounce
// is delivered to that user's mailbox, since the page has the sysop make
// the alias database, without which Postfix keeps every local mail in its
// queue ("alias database unavailable").
TEST_P(PostfixToBoard, BounceToALocalSenderReachesItsMailbox) {
  ASSERT_NO_FATAL_FAILURE(start("100", GetParam(), true));
  const Mail m{"nobody@mail.bbs.example.org", true, {at_board("nobody.here")}, "Lost", "A mail for nobody here.", {}};
  ASSERT_NO_FATAL_FAILURE(submit(m));
  ASSERT_TRUE(postfix_->wait_for_log_line({"to=<" + m.to[0] + ">", "relay=wwiv", "status=bounced"}, 30000));
  ASSERT_TRUE(postfix_->wait_for_log_line({"to=<nobody@mail.bbs.example.org>", "relay=local", "status=sent"}, 30000));
  ASSERT_TRUE(postfix_->wait_until_empty(30000));
  const std::string mailbox = postfix_->spool() + "/nobody";
  ASSERT_TRUE(test::exists(mailbox)) << postfix_->log();
  const std::string bounce = test::slurp(mailbox);
  EXPECT_NE(bounce.find("no user nobody.here on this board"), std::string::npos) << bounce;
  EXPECT_NE(bounce.find(m.body), std::string::npos) << bounce;
}

// The attachments a mail loses are named in the message, and counted in
// the line Postfix logs for the delivery, where the sysop sees it.
TEST_P(PostfixToBoard, LogsHowManyAttachmentsWereLeftOut) {
  ASSERT_NO_FATAL_FAILURE(start("100", GetParam()));
  Mail m{"alice@example.com", true, {at_board("sysop")}, "Pictures", "--B\nContent-Type: text/plain\n\nTwo pictures.", {1}};
  m.mime = "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=B\n";
  for (const char* name : {"one.jpg", "two.jpg"})
    m.parts += std::string("--B\nContent-Type: image/jpeg\nContent-Disposition: attachment; filename=") + name +
               "\nContent-Transfer-Encoding: base64\n\n/9j/4AAQSkZJRgABAQ==\n";
  m.parts += "--B--\n";
  ASSERT_NO_FATAL_FAILURE(submit(m));
  ASSERT_TRUE(postfix_->wait_for_log_line(
      {"to=<" + m.to[0] + ">", "relay=wwiv", "status=sent", "delivered without its 2 attachments"}, 30000));
  ASSERT_EQ(board_->toss().status, 0);
  const std::vector<test::Record> got = board_->records();
  ASSERT_EQ(got.size(), 1u);
  for (const char* name : {"one.jpg", "two.jpg"})
    EXPECT_NE(got[0].text.find(std::string("[attachment: ") + name + ", image/jpeg, "), std::string::npos) << got[0].text;
}

INSTANTIATE_TEST_SUITE_P(Installed, PostfixToBoard,
                         ::testing::Values(Installed::with_no_configuration, Installed::already_running), name_of);

}  // namespace
