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
    const std::string commands = test::in_place_of(test::doc_block(page, "postfix start"),
                                                   {{"postfix ", "postfix -c " + postfix_->conf() + " "}});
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
           email("PAT@EXAMPLE.ORG", "Gr\x81\xe1" "e", "K\x84se\r\n", 3));
  test::Child c = child({"--sendmail", "/usr/sbin/sendmail"});
  const test::Outcome o = test::run_program(kSend, with_postfix(c));
  ASSERT_EQ(o.status, 0) << o.err << "\nthe log:\n" << postfix_->log();
  ASSERT_TRUE(postfix_->wait_until_empty(20000));
  std::vector<std::string> mails = maildir(dir_ / "mail/pat");
  ASSERT_EQ(mails.size(), 2u) << postfix_->log();
  std::sort(mails.begin(), mails.end(), [](const std::string& a, const std::string& b) {
    return header_line(a, "Return-Path") > header_line(b, "Return-Path");  // night.owl before 3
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
  const ReadBack second = read_back(mails[1]);
  EXPECT_EQ(header_line(mails[1], "Return-Path"), "Return-Path: <3@bbs.example.org>");
  EXPECT_EQ(second.subject, "Gr\xc3\xbc\xc3\x9f" "e");
  EXPECT_EQ(second.text, "K\xc3\xa4se\n");

  // Pat answers each, to its From: address.
  int n = 0;
  for (const ReadBack& r : {first, second}) {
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
  ASSERT_EQ(netmail().size(), 2u) << postfix_->log();
  const test::Outcome toss = test::run_ptk({dir_.path});
  ASSERT_EQ(toss.status, 0) << toss.out;
  const std::string dat = test::slurp(dir_ / "DATA/INTERNET.DAT");
  // Two records, the first byte of each its user: 2 (by alias), 3 (by number).
  const std::size_t one = dat.find("Yes, answer 1."), two = dat.find("Yes, answer 2.");
  ASSERT_NE(one, std::string::npos) << test::show(dat);
  ASSERT_NE(two, std::string::npos) << test::show(dat);
  const std::size_t second_record = dat.find('\0') + 1;
  EXPECT_EQ(dat[0], one < second_record ? '\x02' : '\x03');
  EXPECT_EQ(dat[second_record], one < second_record ? '\x03' : '\x02');
}

}  // namespace
}  // namespace send_test
