// SPDX-License-Identifier: Apache-2.0
// A real Postfix of the test's own, set up with the lines of
// docs/mail-server.md, takes the board's mail from ptk-send
// through its sendmail and delivers it to a Maildir of the outside domain
// example.org, with the headers ptk-send wrote.  Then the round trip: the
// answer, sent to the From: address through the same Postfix, reaches
// ptk-receive by its pipe transport, and PTK tosses it to the user who
// wrote the mail, by alias and by user number alike.  And a sysop without
// a mail server: msmtp as ptk-send's sendmail, set up by the lines
// docs/sending.md gives, hands the mail to a provider (a Postfix of the
// test's own again, submission with STARTTLS and a password a dovecot of
// its own checks), which delivers it from the user's address.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>

#include "tests/outside/doc_lines.h"
#include "tests/outside/private_dovecot.h"
#include "tests/outside/private_postfix.h"
#include "tests/send/send_fixture.h"
#include "tests/test_programs.h"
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

// main.cf's lines that deliver example.org into the Maildir BASE/pat/ as
// nobody.
std::string outside_mailbox(const std::string& base, const passwd& nobody) {
  return "virtual_mailbox_domains = example.org\n"
         "virtual_mailbox_base = " + base + "\n"
         "virtual_mailbox_maps = inline:{ pat@example.org=pat/ }\n"
         "virtual_uid_maps = static:" + std::to_string(nobody.pw_uid) + "\n"
         "virtual_gid_maps = static:" + std::to_string(nobody.pw_gid) + "\n"
         "virtual_minimum_uid = 1\n";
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
        test::doc_block(page, "postfix main.cf") + outside_mailbox(dir_ / "mail", nobody);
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
  EXPECT_EQ(first.from_name, "Night Owl");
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
  // The first answer as the board writes a reply: its text opens with the
  // title answered, which is left out.
  Email reply;
  reply.to = "PAT@EXAMPLE.ORG";
  reply.title = "RE: Question";
  reply.answered = "Question";
  reply.body = "Yes.\r\n";
  ASSERT_NO_FATAL_FAILURE(user_sends(email_packet(reply, 2) + email("PAT@EXAMPLE.ORG", "RE: Something else", "Hm.\r\n", 2)));
  const ReadBack answer = at_pat("RE: Question");
  EXPECT_EQ(answer.in_reply_to, "<q1@example.org>");
  EXPECT_EQ(answer.references, "<q1@example.org>");
  EXPECT_EQ(answer.text, "Yes.\n");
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

// The provider of a sysop without a mail server: a Postfix that takes mail
// only over TLS (STARTTLS) from a client that gave the account's password
// (checked by a dovecot's auth service), and delivers example.org into the
// Maildir mail/pat/.
class MsmtpToProvider : public SendBoard {
 protected:
  void SetUp() override {
    if (const std::string why = test::PrivatePostfix::unavailable(); !why.empty()) GTEST_SKIP() << why;
    if (const std::string why = test::PrivateDovecot::unavailable(); !why.empty()) GTEST_SKIP() << why;
    if (!test::exists(kDebianMasterCf)) GTEST_SKIP() << "no " << kDebianMasterCf << ": this is no Debian's Postfix";
    if (test::find_program("msmtp").empty()) GTEST_SKIP() << "msmtp is not installed here; CI installs it";
    if (::getpwnam("nobody") == nullptr) GTEST_SKIP() << "there is no user nobody for the deliveries to run as";
    SendBoard::SetUp();
  }

  void start() {
    const passwd nobody = *::getpwnam("nobody");
    ASSERT_EQ(::chmod(dir_.path.c_str(), 0755), 0);
    board::make_dir(dir_ / "dovecot");
    dovecot_.emplace(dir_ / "dovecot");
    ASSERT_TRUE(dovecot_->start());
    board::make_dir(dir_ / "mail");
    give_to(dir_ / "mail", nobody);
    postfix_.emplace(dir_ / "postfix");
    const std::string main_cf =
        "compatibility_level = 3.6\n"
        "myhostname = mail.example.net\n"
        "maillog_file = " + postfix_->log_file() + "\n"
        "smtpd_tls_cert_file = " + dovecot_->certificate() + "\n"
        "smtpd_tls_key_file = " + dovecot_->certificate_key() + "\n"
        "smtpd_tls_security_level = encrypt\n"
        "smtpd_tls_auth_only = yes\n"
        "smtpd_tls_loglevel = 1\n"
        "smtpd_sasl_auth_enable = yes\n"
        "smtpd_sasl_type = dovecot\n"
        "smtpd_sasl_path = " + dovecot_->auth_socket() + "\n"
        "smtpd_relay_restrictions = permit_sasl_authenticated, reject\n" +
        outside_mailbox(dir_ / "mail", nobody);
    ASSERT_TRUE(postfix_->start(main_cf, test::slurp(kDebianMasterCf)));
  }

  std::optional<test::PrivateDovecot> dovecot_;
  std::optional<test::PrivatePostfix> postfix_;
};

TEST_F(MsmtpToProvider, Msmtp_TheDocsLinesCarryTheMailFromTheUsersAddress) {
  start();
  // The user bbs's home, with the page's ~/.msmtprc and password file.
  const std::string home = dir_ / "home";
  board::make_dir(home);
  const std::string page = test::doc_page("sending.md");
  test::spit(home + "/.msmtprc",
             test::in_place_of(test::doc_block(page, "msmtprc"),
                               {{"/etc/ssl/certs/ca-certificates.crt", dovecot_->certificate()},
                                {"mail.example.net", "127.0.0.1"},
                                {"587", std::to_string(postfix_->port())},
                                {"/home/bbs/.msmtp-password", home + "/.msmtp-password"}}));
  test::spit(home + "/.msmtp-password", std::string(test::PrivateDovecot::kPassword) + "\n");
  for (const char* f : {"/.msmtprc", "/.msmtp-password"}) ASSERT_EQ(::chmod((home + f).c_str(), 0600), 0);
  // PTK_SEND_OPTIONS=..., as the board's conf gives them.
  const std::string conf = test::doc_block(page, "ptk-send through msmtp");
  ASSERT_TRUE(conf.starts_with("PTK_SEND_OPTIONS=")) << conf;
  std::istringstream words(conf.substr(conf.find('=') + 1));
  test::Child c{dir_.path};
  for (std::string w; words >> w;) c.args.push_back(w);
  c.env = {"HOME=" + home, "TZ=UTC"};
  c.deadline_ms = 60000;

  outbound(email("PAT@EXAMPLE.ORG", "From the board", "Through the provider\r\n"));
  const test::Outcome o = test::run_program(kSend, c);
  ASSERT_EQ(o.status, 0) << o.out << o.err << "\nthe provider's log:\n" << postfix_->log();
  EXPECT_NE(o.out.find("sent the mail of user 2 from night.owl@bbs.example.org to pat@example.org"), std::string::npos)
      << o.out;
  ASSERT_TRUE(postfix_->wait_until_empty(20000));
  const std::vector<std::string> mails = maildir(dir_ / "mail/pat");
  ASSERT_EQ(mails.size(), 1u) << postfix_->log();
  EXPECT_EQ(header_line(mails[0], "Return-Path"), "Return-Path: <night.owl@bbs.example.org>");
  const ReadBack r = read_back(mails[0]);
  EXPECT_EQ(r.from_name, "Night Owl");
  EXPECT_EQ(r.from_address, "night.owl@bbs.example.org");
  EXPECT_EQ(r.subject, "From the board");
  EXPECT_EQ(r.text, "Through the provider\n");
  // Over TLS, with the account's password.
  EXPECT_TRUE(postfix_->wait_for_log_line({"sasl_method=PLAIN", std::string("sasl_username=") + test::PrivateDovecot::kUser},
                                          5000));
  EXPECT_TRUE(postfix_->wait_for_log_line({"TLS connection established from localhost"}, 5000));
  EXPECT_TRUE(test::names_in(dir_ / "NET").empty());
}

}  // namespace
}  // namespace send_test
