// SPDX-License-Identifier: Apache-2.0
// A real Postfix of the test's own, set up with the lines of
// docs/mail-server.md, takes the board's mail from ptk-send
// through its sendmail and delivers it to a Maildir of the outside domain
// example.org, with the headers ptk-send wrote.  Then the round trip: the
// answer, sent to the From: address through the same Postfix, reaches
// ptk-receive by its pipe transport, and PTK tosses it to the user who
// wrote the mail, by alias and by user number alike.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "tests/receive/doc_lines.h"
#include "tests/receive/private_postfix.h"
#include "tests/send/send_fixture.h"
#include "tools/board_maker.h"

namespace send_test {
namespace {

const char* const kDebianMasterCf = "/usr/share/postfix/master.cf.dist";

void give_to(const std::string& dir, const passwd& user) {
  ASSERT_EQ(::chown(dir.c_str(), user.pw_uid, user.pw_gid), 0) << dir;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    ASSERT_EQ(::chown(e.path().c_str(), user.pw_uid, user.pw_gid), 0) << e.path();
}

// The mails in a Maildir's new/, by name.
std::vector<std::string> maildir(const std::string& dir) {
  std::vector<std::string> mails;
  if (!test::exists(dir + "/new")) return mails;
  for (const std::string& name : test::names_in(dir + "/new")) mails.push_back(test::slurp(dir + "/new/" + name));
  return mails;
}

std::string header_line(const std::string& mail, const std::string& name) {
  const std::string lines = "\n" + mail;
  const std::size_t at = lines.find("\n" + name + ": ");
  if (at == std::string::npos) return {};
  return lines.substr(at + 1, lines.find('\n', at + 1) - at - 1);
}

class PostfixRoundTrip : public SendBoard {
 protected:
  void SetUp() override {
    if (const std::string why = test::PrivatePostfix::unavailable(); !why.empty()) GTEST_SKIP() << why;
    if (::getpwnam("nobody") == nullptr) GTEST_SKIP() << "there is no user nobody for the deliveries to run as";
    if (!test::exists(kDebianMasterCf)) GTEST_SKIP() << "no " << kDebianMasterCf << ": this is no Debian's Postfix";
    SendBoard::SetUp();
  }

  // Postfix as docs/mail-server.md sets it up, the board's domain through
  // ptk-receive as nobody, and example.org into the Maildir mail/pat/ as
  // nobody.
  void start() {
    const passwd nobody = *::getpwnam("nobody");
    ASSERT_EQ(::chmod(dir_.path.c_str(), 0755), 0);
    board::make_dir(dir_ / "bin");
    const std::string program = dir_ / "bin/ptk-receive";
    std::filesystem::copy_file(PTK_RECEIVE_BINARY, program);
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    board::make_dir(dir_ / "mail");
    for (const char* d : {"NETMAIL", "DATA", "mail"}) give_to(dir_ / d, nobody);
    postfix_.emplace(dir_ / "postfix");
    const std::string page = test::doc_page("mail-server.md");
    const std::string master_cf =
        test::slurp(kDebianMasterCf) +
        test::in_place_of(test::doc_block(page, "postfix master.cf"),
                          {{"/usr/bin/ptk-receive --drive C=/srv/bbs/c --board /srv/bbs/c/WWIV", program + " --board " + dir_.path},
                           {"user=bbs", "user=nobody"}});
    const std::string main_cf =
        test::in_place_of(test::doc_block(page, "postfix main.cf for a new Postfix"),
                          {{"/var/log/postfix.log", postfix_->log_file()}}) +
        test::doc_block(page, "postfix main.cf") +
        "virtual_mailbox_domains = example.org\n"
        "virtual_mailbox_base = " + dir_ / "mail" + "\n"
        "virtual_mailbox_maps = inline:{ pat@example.org=pat/ }\n"
        "virtual_uid_maps = static:" + std::to_string(nobody.pw_uid) + "\n"
        "virtual_gid_maps = static:" + std::to_string(nobody.pw_gid) + "\n"
        "virtual_minimum_uid = 1\n";
    const std::string commands =
        test::in_place_of(test::doc_block(page, "postfix aliases for a new Postfix"),
                          {{"newaliases", "newaliases -C " + postfix_->conf()}}) +
        test::in_place_of(test::doc_block(page, "postfix start"), {{"postfix ", "postfix -c " + postfix_->conf() + " "}});
    ASSERT_TRUE(postfix_->start(main_cf, master_cf, commands));
  }

  test::Child with_postfix(test::Child c) const {
    c.env.push_back("MAIL_CONFIG=" + postfix_->conf());
    c.deadline_ms = 30000;
    return c;
  }

  std::optional<test::PrivatePostfix> postfix_;
};

TEST_F(PostfixRoundTrip, Sendmail_DeliversAndTheAnswerComesHome) {
  start();
  outbound(email("PAT@EXAMPLE.ORG", "Question", "Are you there?\r\n", 2) +
           email("PAT@EXAMPLE.ORG", "Gr\x81\xe1" "e", "K\x84se\r\n", 3) +
           email("PAT@EXAMPLE.ORG", "Plus", "By number.\r\n", 4));
  test::Child c = child({"--sendmail", "/usr/sbin/sendmail"});
  const test::Outcome o = test::run_program(kSend, with_postfix(c));
  ASSERT_EQ(o.status, 0) << o.err << "\nthe log:\n" << postfix_->log();
  ASSERT_TRUE(postfix_->wait_until_empty(20000));
  std::vector<std::string> mails = maildir(dir_ / "mail/pat");
  ASSERT_EQ(mails.size(), 3u) << postfix_->log();
  std::sort(mails.begin(), mails.end(), [](const std::string& a, const std::string& b) {
    return header_line(a, "Return-Path") > header_line(b, "Return-Path");  // night.owl, arger, 4
  });

  const ReadBack first = read_back(mails[0]);
  EXPECT_EQ(header_line(mails[0], "Return-Path"), "Return-Path: <night.owl@bbs.example.org>");
  EXPECT_EQ(first.from_address, "night.owl@bbs.example.org");
  EXPECT_EQ(first.from_name, "NIGHT OWL");
  EXPECT_EQ(first.to, "pat@example.org");
  EXPECT_EQ(first.subject, "Question");
  EXPECT_EQ(first.date, "Tue, 24 Dec 2024 00:26:40 +0000");
  EXPECT_TRUE(first.message_id.ends_with(".1@bbs.example.org>")) << first.message_id;
  EXPECT_EQ(first.content_type, "text/plain; charset=utf-8; format=flowed");
  EXPECT_EQ(first.text, "Are you there?\n");
  // ÄRGER's address is the alias folded; A+B's, which makes none, the number.
  const ReadBack second = read_back(mails[1]);
  EXPECT_EQ(header_line(mails[1], "Return-Path"), "Return-Path: <arger@bbs.example.org>");
  EXPECT_EQ(second.subject, "Gr\xc3\xbc\xc3\x9f" "e");
  EXPECT_EQ(second.text, "K\xc3\xa4se\n");
  const ReadBack third = read_back(mails[2]);
  EXPECT_EQ(header_line(mails[2], "Return-Path"), "Return-Path: <4@bbs.example.org>");

  // Pat answers each, to its From: address.
  int n = 0;
  for (const ReadBack& r : {first, second, third}) {
    const std::string answer = dir_ / ("answer" + std::to_string(++n));
    test::spit(answer, "From: Pat <pat@example.org>\nTo: " + r.from_address + "\nSubject: Re: answer " +
                           std::to_string(n) + "\nIn-Reply-To: " + r.message_id + "\n\nYes, answer " +
                           std::to_string(n) + ".\n");
    test::Child s;
    s.args = {"-oi", "-f", "pat@example.org", "--", r.from_address};
    s.stdin_path = answer;
    const test::Outcome sent = test::run_program("/usr/sbin/sendmail", with_postfix(s));
    ASSERT_EQ(sent.status, 0) << sent.err;
  }
  ASSERT_TRUE(postfix_->wait_until_empty(20000));
  ASSERT_EQ(netmail().size(), 3u) << postfix_->log();
  const test::Outcome toss = test::run_ptk({dir_.path});
  ASSERT_EQ(toss.status, 0) << toss.out;
  // Each answer is a record of the user who wrote: its first byte.
  const std::string dat = test::slurp(dir_ / "DATA/INTERNET.DAT");
  int records = 0;
  for (std::size_t at = 0; at < dat.size(); at = dat.find('\0', at) + 1, ++records) {
    const std::size_t end = dat.find('\0', at);
    ASSERT_NE(end, std::string::npos) << test::show(dat);
    const std::string record = dat.substr(at, end - at);
    const std::size_t answer = record.find("Yes, answer ");
    ASSERT_NE(answer, std::string::npos) << test::show(record);
    EXPECT_EQ(record[0], static_cast<char>(record[answer + 12] - '1' + 2)) << test::show(record);
  }
  EXPECT_EQ(records, 3);
}

// A conversation both ways through the mail server: Pat writes to a user,
// the user answers through ptk-send with WWIV's "RE:", and the answer
// threads with Pat's mail (In-Reply-To and References, RFC 5322 3.6.4),
// from what ptk-receive remembered of it; Pat answers that, and the user's
// second answer threads with Pat's second mail, the whole thread in its
// References.  A mail to a subject nobody wrote answers nothing.
TEST_F(PostfixRoundTrip, Reply_ThreadsWithTheMailItAnswers) {
  start();
  const auto pat_sends = [&](const std::string& text) {
    const std::string file = dir_ / "from-pat";
    test::spit(file, text);
    test::Child s;
    s.args = {"-oi", "-f", "pat@example.org", "--", "night.owl@bbs.example.org"};
    s.stdin_path = file;
    const test::Outcome sent = test::run_program("/usr/sbin/sendmail", with_postfix(s));
    ASSERT_EQ(sent.status, 0) << sent.err;
    ASSERT_TRUE(postfix_->wait_until_empty(20000));
  };
  const auto user_sends = [&](const std::string& packets) {
    outbound(packets);
    const test::Outcome o = test::run_program(kSend, with_postfix(child({"--sendmail", "/usr/sbin/sendmail"})));
    ASSERT_EQ(o.status, 0) << o.err << "\nthe log:\n" << postfix_->log();
    ASSERT_TRUE(postfix_->wait_until_empty(20000));
  };
  // Pat's mailbox, read back by subject.
  const auto at_pat = [&](const std::string& subject) {
    for (const std::string& m : maildir(dir_ / "mail/pat"))
      if (read_back(m).subject == subject) return read_back(m);
    ADD_FAILURE() << "no mail \"" << subject << "\" reached Pat:\n" << postfix_->log();
    return ReadBack{};
  };

  ASSERT_NO_FATAL_FAILURE(pat_sends("From: Pat <pat@example.org>\nTo: night.owl@bbs.example.org\nSubject: Question\n"
                                    "Message-ID: <q1@example.org>\n\nAre you there?\n"));
  ASSERT_EQ(netmail().size(), 1u) << postfix_->log();
  ASSERT_NO_FATAL_FAILURE(user_sends(email("PAT@EXAMPLE.ORG", "RE: Question", "Yes.\r\n", 2) +
                                     email("PAT@EXAMPLE.ORG", "RE: Something else", "Hm.\r\n", 2)));
  const ReadBack answer = at_pat("RE: Question");
  EXPECT_EQ(answer.in_reply_to, "<q1@example.org>");
  EXPECT_EQ(answer.references, "<q1@example.org>");
  const ReadBack unasked = at_pat("RE: Something else");
  EXPECT_EQ(unasked.in_reply_to, "");
  EXPECT_EQ(unasked.references, "");

  ASSERT_NO_FATAL_FAILURE(pat_sends("From: Pat <pat@example.org>\nTo: night.owl@bbs.example.org\n"
                                    "Subject: Re: RE: Question\nMessage-ID: <q2@example.org>\nIn-Reply-To: " +
                                    answer.message_id + "\nReferences: <q1@example.org> " + answer.message_id +
                                    "\n\nGood. When?\n"));
  ASSERT_EQ(netmail().size(), 2u) << postfix_->log();
  ASSERT_NO_FATAL_FAILURE(user_sends(email("PAT@EXAMPLE.ORG", "RE: RE: Question", "Tomorrow.\r\n", 2)));
  const ReadBack second = at_pat("RE: RE: Question");
  EXPECT_EQ(second.in_reply_to, "<q2@example.org>");
  std::string thread = second.references;  // GMime folds a long one with a TAB
  std::replace(thread.begin(), thread.end(), '\t', ' ');
  EXPECT_EQ(thread, "<q1@example.org> " + answer.message_id + " <q2@example.org>");

  // Both of Pat's mails are on the board, each below its record's separator.
  const test::Outcome toss = test::run_ptk({dir_.path});
  ASSERT_EQ(toss.status, 0) << toss.out;
  const std::string dat = test::slurp(dir_ / "DATA/INTERNET.DAT");
  EXPECT_NE(dat.find("\x03" "0\r\r\nFrom: Pat <pat@example.org>\r\r\n"), std::string::npos) << test::show(dat);
  EXPECT_NE(dat.find("Good. When?"), std::string::npos);
}

}  // namespace
}  // namespace send_test
