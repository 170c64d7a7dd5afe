// SPDX-License-Identifier: Apache-2.0
// A real Postfix delivers mail for the board's domain through a pipe
// transport to ptk-receive, one recipient per delivery, as the README tells
// a sysop to set it up; PTK then tosses what arrived, and every user reads
// the mail sent to them.  Mail for nobody on the board is bounced; mail
// that finds no message number free waits in the queue until PTK has
// tossed.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/receive/private_postfix.h"
#include "tests/test_support.h"
#include "tools/board_maker.h"

namespace {

const char* const kDomain = "bbs.example.org";

struct Mail {
  std::string from;                 // the envelope sender
  bool from_header;                 // whether the mail has a From: of its own
  std::vector<std::string> to;      // the envelope recipients, all in one SMTP transaction
  std::string subject;
  std::string body;                 // one line, found in no other mail
  std::vector<int> users;           // who gets it, in any order; none: every recipient is unknown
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
  text += "\n" + m.body + "\nBye\n";
  return text;
}

struct Record {
  int user = -1;
  std::string text;
};

// ptkview's listing: a line "Record N at offset X: user U, B bytes", then
// the record's text as the board shows it.
std::vector<Record> records_in(const std::string& listing) {
  std::vector<Record> records;
  std::istringstream in(listing);
  std::string line;
  while (std::getline(in, line)) {
    int n = 0, user = 0;
    long offset = 0;
    if (std::sscanf(line.c_str(), "Record %d at offset %ld: user %d", &n, &offset, &user) == 3) {
      records.push_back({user, ""});
    } else if (!records.empty()) {
      records.back().text += line + "\n";
    }
  }
  return records;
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

void give_to(const std::string& dir, const passwd& user) {
  ASSERT_EQ(::chown(dir.c_str(), user.pw_uid, user.pw_gid), 0) << dir;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    ASSERT_EQ(::chown(e.path().c_str(), user.pw_uid, user.pw_gid), 0) << e.path();
}

// A board of four users owned by nobody, and a Postfix whose transport
// wwiv runs ptk-receive as nobody for every recipient in the board's domain.
class PostfixToBoard : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = test::PrivatePostfix::unavailable(); !why.empty()) GTEST_SKIP() << why;
    swaks_ = test::find_program("swaks");
    if (swaks_.empty()) GTEST_SKIP() << "swaks is not installed here (apt-get install swaks); CI installs it";
    if (::getpwnam("nobody") == nullptr) GTEST_SKIP() << "there is no user nobody for the pipe to run as";
  }

  // The board, with the maximum search threshold `max_search`, and Postfix.
  void start(const std::string& max_search) {
    const passwd nobody = *::getpwnam("nobody");
    // The pipe runs as nobody, who must reach the program and the board.
    ASSERT_EQ(::chmod(dir_.path.c_str(), 0755), 0);
    board::make_dir(board_ + "/NETMAIL");
    board::make_dir(board_ + "/DATA");
    test::spit(board_ + "/PTK.CFG", board::cfg("NETMAIL\\", "DATA\\", max_search, "The Sample Board", "1024", "500"));
    test::spit(board_ + "/DATA/USER.LST", board::user_lst({{"SYSOP", "PAT OPERATOR"},
                                                           {"DARK STAR", "ROBIN HOOD"},
                                                           {"QUIET ONE", "JOHN SMITH"},
                                                           {"NIGHT OWL", "MARY JONES"}},
                                                          1024));
    give_to(board_, nobody);
    // A copy in a directory every user may enter: the build tree may be one
    // that nobody cannot.
    board::make_dir(dir_ / "bin");
    const std::string program = dir_ / "bin/ptk-receive";
    std::filesystem::copy_file(PTK_RECEIVE_BINARY, program);
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    postfix_.emplace(test::PostfixSetup{dir_ / "postfix", kDomain, nobody.pw_name,
                                        program + " --board " + board_ + " -f ${sender} -- ${recipient}"});
    ASSERT_TRUE(postfix_->start());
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

  test::Outcome toss() {
    test::Child in_board;
    in_board.cwd = board_;
    return test::run_ptk(in_board);
  }

  // INTERNET.DAT's records, through ptkview.
  std::vector<Record> records() {
    test::Child view;
    view.args = {"--colour=never", board_ + "/DATA"};
    const test::Outcome listing = test::run_program(test::kPtkview, view);
    EXPECT_EQ(listing.status, 0) << listing.out << listing.err;
    return records_in(listing.out);
  }

  std::string netmail() const { return board_ + "/NETMAIL"; }

  // Declared before the Postfix it holds, so that Postfix stops first.
  test::TempDir dir_;
  std::string board_ = dir_ / "board";
  std::optional<test::PrivatePostfix> postfix_;
  std::string swaks_;
  int submitted_ = 0;
};

TEST_F(PostfixToBoard, DeliversEachRecipientToItsUserAndBouncesTheUnknown) {
  ASSERT_NO_FATAL_FAILURE(start("100"));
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
  EXPECT_EQ(test::names_in(netmail()).size(), static_cast<std::size_t>(delivered));

  const test::Outcome ptk = toss();
  ASSERT_EQ(ptk.status, 0) << ptk.out << ptk.err;
  EXPECT_TRUE(test::names_in(netmail()).empty()) << "every message is tossed";
  const std::vector<Record> got = records();
  EXPECT_EQ(got.size(), static_cast<std::size_t>(delivered));
  for (const Mail& m : mails) {
    std::vector<int> users;
    for (const Record& r : got) {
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
TEST_F(PostfixToBoard, KeepsTheMailWhileEveryMessageNumberIsTaken) {
  ASSERT_NO_FATAL_FAILURE(start("3"));  // message numbers 1 and 2
  for (const char* n : {"1", "2"})
    test::spit(netmail() + "/" + n + ".MSG", board::message("UUCP Gateway", "1", "In the way", "22 Dec 26  18:00:00",
                                                            board::gateway_text({"Already here.", "Bye"})));
  const Mail m{"alice@example.com", true, {at_board("quiet.one")}, "It waited", "This mail waited for room.", {3}};
  ASSERT_NO_FATAL_FAILURE(submit(m));
  const std::string to = "to=<" + m.to[0] + ">";
  ASSERT_TRUE(postfix_->wait_for_log_line({to, "relay=wwiv", "status=deferred", "every message number"}, 30000));
  EXPECT_NE(postfix_->queue().find(m.to[0]), std::string::npos) << "the mail waits in the queue";

  ASSERT_EQ(toss().status, 0);
  ASSERT_EQ(records().size(), 2u);
  postfix_->flush();
  ASSERT_TRUE(postfix_->wait_for_log_line({to, "relay=wwiv", "status=sent"}, 30000));
  ASSERT_TRUE(postfix_->wait_until_empty(30000));
  ASSERT_EQ(toss().status, 0);
  const std::vector<Record> got = records();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[2].user, 3);
  EXPECT_NE(got[2].text.find(m.body), std::string::npos) << got[2].text;
}

}  // namespace
