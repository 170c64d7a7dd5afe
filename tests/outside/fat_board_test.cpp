// SPDX-License-Identifier: Apache-2.0
// A whole board on a FAT disk, as a DOS machine's disk, a memory card or a
// share holds it: every program run on it as a sysop runs them.  ptk-setup
// writes PTK.CFG and writes it again, ptk-receive delivers mails (to two
// users at once, and several deliveries at once) and remembers them in
// THREADS.PTK, PTK tosses them, ptk-send hands a packet file to the mail
// server, an answer threaded with the mail it answers, and tells a user by
// netmail of a mail it could not send, PTK tosses that too, and ptkview
// lists every record.  The disk has no hard links, no RENAME_NOREPLACE, no
// owners and no permission bits.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/outside/fat_disk.h"
#include "tests/send/packet_builder.h"
#include "tests/test_programs.h"
#include "tests/test_support.h"
#include "tools/board_maker.h"

namespace {

const std::string kReceive = PTK_RECEIVE_BINARY;
const std::string kSend = PTK_SEND_BINARY;

// The board's files as its DOS paths name them: C:\WWIV holds PTK.CFG,
// C:\WWIV\DATA the user list and INTERNET.DAT, C:\WWIV\NET the network's
// outbound file, C:\FD\NETMAIL the mailer's netmail.
// The form asks for the directories, the name, MAX_SEARCH, MAXUSERS and
// USER_REC_LEN, in that order.
const std::string kAnswers = "C:\\FD\\NETMAIL\\\nC:\\WWIV\\DATA\\\nFAT Board\n300\n500\n1024\n";
const std::string kCfg = board::cfg("C:\\FD\\NETMAIL\\", "C:\\WWIV\\DATA\\", "300", "FAT Board", "1024", "500");

// A mail of Pat's; with an `id`, the Message-ID <`id`@example.org>, which
// its delivery remembers in THREADS.PTK on the disk.
std::string mail_to(const std::string& to, const std::string& last, const std::string& id = {}) {
  return "From: Pat Example <pat@example.org>\nTo: " + to + "\nDate: Tue, 04 Mar 2025 10:20:30 +0000\n" +
         (id.empty() ? "" : "Message-ID: <" + id + "@example.org>\n") + "Subject: Hello\n\nA line of the mail.\n" +
         last + "\n";
}

// Whether `bytes` is a whole message for WWIV user `user` whose text ends
// with `last`: the header, the text, its one NUL at the very end.
::testing::AssertionResult whole_message(const std::string& bytes, const std::string& user, const std::string& last) {
  if (bytes.size() < 190 + 28 + 1) return ::testing::AssertionFailure() << "only " << bytes.size() << " bytes";
  if (std::string(bytes.data() + 0x24) != user) return ::testing::AssertionFailure() << "for " << bytes.data() + 0x24;
  if (bytes.find('\0', 190) != bytes.size() - 1) return ::testing::AssertionFailure() << "the text's NUL is not its end";
  if (bytes.find(last) == std::string::npos) return ::testing::AssertionFailure() << "no " << last;
  return ::testing::AssertionSuccess();
}

class FatBoard : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = test::FatDisk::why_not(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_EQ(disk_.failure(), "");
    for (const char* dir : {"WWIV/DATA", "WWIV/NET", "FD/NETMAIL"}) board::make_dir(disk_ / dir);
    test::spit(disk_ / "WWIV/DATA/USER.LST",
               board::user_lst({{"SYSOP", "PAT"}, {"DARK STAR", "ROBIN"}, {"NIGHT OWL", "KIM"}}, 1024));
    // A stand-in for the mail server's sendmail, off the disk as the real
    // one is: it keeps each mail it is handed.
    test::spit(host_ / "sendmail", "#!/bin/sh\ncat > " + host_.path + "/kept.$$\n");
    std::filesystem::permissions(host_ / "sendmail", std::filesystem::perms::owner_all);
  }
  // A program run in C:\WWIV with drive C: on the disk.
  test::Child in_board(std::vector<std::string> args, const std::string& stdin_path = {}) const {
    test::Child c{disk_ / "WWIV"};
    c.args = {"--drive", "C=" + disk_.root()};
    c.args.insert(c.args.end(), args.begin(), args.end());
    c.stdin_path = stdin_path;
    return c;
  }
  test::Outcome setup(const std::string& answers) const {
    test::spit(host_ / "answers", answers);
    test::Child c{disk_ / "WWIV"};
    c.env = {"PTK_DRIVE_C=" + disk_.root()};  // for its check of the directories
    c.stdin_path = host_ / "answers";
    return test::run_program(test::kSetup, c);
  }
  std::vector<std::string> netmail() const { return test::names_in(disk_ / "FD/NETMAIL"); }
  std::vector<std::string> kept() const {
    std::vector<std::string> all;
    for (const std::string& name : test::names_in(host_.path))
      if (name.starts_with("kept.")) all.push_back(test::slurp(host_ / name));
    return all;
  }

  test::FatDisk disk_;
  test::TempDir host_;  // off the disk: the mails, the answers, the stand-in
};

TEST_F(FatBoard, EveryProgramOnABoardOnAFatDisk) {
  // ptk-setup makes PTK.CFG, and replaces it, leaving nothing beside it.
  test::Outcome o = setup(kAnswers);
  ASSERT_EQ(o.status, 0) << o.err;
  o = setup("\n\n\n\n\n\n");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(test::slurp(disk_ / "WWIV/PTK.CFG"), kCfg);
  EXPECT_EQ(test::names_in(disk_ / "WWIV"), (std::vector<std::string>{"DATA", "NET", "PTK.CFG"}));

  // One mail to two users, remembered for its answers, then eight
  // deliveries at once: each message whole, under a number of its own.
  // (Those eight have no Message-ID, so none of them writes THREADS.PTK:
  // fusefat gives processes that take turns at one file, under a lock,
  // stale sizes and bytes, and the deliveries then warn, rightly, that the
  // file cannot keep their mails.)
  test::spit(host_ / "mail", mail_to("sysop@bbs.example, dark.star@bbs.example", "FOR TWO", "for-two"));
  o = test::run_program(kReceive, in_board({"sysop@bbs.example", "dark.star@bbs.example"}, host_ / "mail"));
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");  // nor a warning that THREADS.PTK could not keep it
  EXPECT_TRUE(test::exists(disk_ / "WWIV/DATA/THREADS.PTK"));
  EXPECT_EQ(netmail(), (std::vector<std::string>{"1.MSG", "2.MSG"}));
  EXPECT_TRUE(whole_message(test::slurp(disk_ / "FD/NETMAIL/1.MSG"), "1", "FOR TWO"));
  EXPECT_TRUE(whole_message(test::slurp(disk_ / "FD/NETMAIL/2.MSG"), "2", "FOR TWO"));
  constexpr int kAtOnce = 8;
  std::vector<test::Running> running;
  for (int i = 1; i <= kAtOnce; ++i) {
    const std::string mail = host_ / ("mail" + std::to_string(i));
    test::spit(mail, mail_to("night.owl@bbs.example", "MAIL NUMBER " + std::to_string(i)));
    running.push_back(test::start_program(kReceive, in_board({"night.owl@bbs.example"}, mail)));
  }
  for (test::Running& r : running) {
    o = r.finish();
    EXPECT_EQ(o.status, 0) << o.err;
  }
  std::set<std::string> mails;
  for (int n = 3; n < 3 + kAtOnce; ++n) {
    const std::string bytes = test::slurp(disk_ / ("FD/NETMAIL/" + std::to_string(n) + ".MSG"));
    const std::size_t at = bytes.find("MAIL NUMBER ");
    ASSERT_NE(at, std::string::npos) << n << ".MSG";
    EXPECT_TRUE(mails.insert(bytes.substr(at, 13)).second) << bytes.substr(at, 13) << " twice";
    EXPECT_TRUE(whole_message(bytes, "3", "MAIL NUMBER ")) << n << ".MSG";
  }
  EXPECT_EQ(mails.size(), static_cast<std::size_t>(kAtOnce));
  EXPECT_EQ(netmail().size(), static_cast<std::size_t>(2 + kAtOnce));

  // PTK tosses every one of them.
  o = test::run_ptk(in_board({}));
  EXPECT_EQ(o.status, 0) << test::show(o.out);
  EXPECT_EQ(netmail(), std::vector<std::string>{});

  // ptk-send hands one mail over, the sysop's answer to Pat, threaded with
  // the mail it answers by THREADS.PTK, and tells its writer of the one it
  // cannot send, by a netmail message that PTK then delivers to him.
  test::spit(disk_ / "WWIV/DATA/NETWORKS.DAT", send_test::network_record(2, "INTERNET", "C:\\WWIV\\NET\\", 1));
  test::spit(disk_ / "WWIV/NET/S32767.NET", send_test::email("PAT@EXAMPLE.ORG", "RE: Hello", "Sent from a FAT disk\r\n", 1) +
                                                send_test::email("NO ADDRESS AT ALL", "Lost", "Never sent\r\n", 3));
  o = test::run_program(kSend, in_board({"--domain", "bbs.example", "--sendmail", host_ / "sendmail"}));
  EXPECT_EQ(o.status, 65) << o.err;  // the mail told to its writer needs a look
  ASSERT_EQ(kept().size(), 1u);
  EXPECT_NE(kept()[0].find("Sent from a FAT disk"), std::string::npos);
  EXPECT_NE(kept()[0].find("In-Reply-To: <for-two@example.org>"), std::string::npos) << kept()[0];
  EXPECT_EQ(test::names_in(disk_ / "WWIV/NET"), std::vector<std::string>{});
  ASSERT_EQ(netmail(), std::vector<std::string>{"1.MSG"});
  EXPECT_TRUE(whole_message(test::slurp(disk_ / "FD/NETMAIL/1.MSG"), "3", "NO ADDRESS AT ALL"));
  o = test::run_ptk(in_board({}));
  EXPECT_EQ(o.status, 0) << test::show(o.out);
  EXPECT_EQ(netmail(), std::vector<std::string>{});

  // ptkview lists every record PTK appended, whole.
  test::Child view{disk_ / "WWIV"};
  view.args = {disk_ / "WWIV/DATA"};
  o = test::run_program(test::kPtkview, view);
  EXPECT_EQ(o.status, 0) << o.err;
  std::size_t records = 0;
  for (std::size_t at = 0; (at = o.out.find("Record ", at)) != std::string::npos; ++at) ++records;
  EXPECT_EQ(records, static_cast<std::size_t>(2 + kAtOnce + 1)) << o.out;
}

}  // namespace
