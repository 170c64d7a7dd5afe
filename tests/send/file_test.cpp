// SPDX-License-Identifier: Apache-2.0
// Whole files of packets through ptk-send: what is sent, what is kept and
// where, a file cut short at every byte, a compressed file, the work file
// a killed run left, a file still being written, --check, and what each
// answer of the mail server's sendmail leads to.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "common/netmail_layout.h"
#include "send/packet.h"
#include "tests/outside/private_daemon.h"
#include "tests/send/send_fixture.h"
#include "tests/test_programs.h"

namespace send_test {
namespace {

std::string marked(std::string packet) {
  packet[send::kMainTypeOffset] = '\xFF';  // kProcessed, low byte first
  packet[send::kMainTypeOffset + 1] = '\xFF';
  return packet;
}

std::string typed(std::uint16_t main_type, std::uint16_t fromsys, std::uint16_t fromuser, const std::string& text) {
  PacketSpec p;
  p.main_type = main_type;
  p.fromsys = fromsys;
  p.fromuser = fromuser;
  p.text = text;
  return packet(p);
}

// The body line of each mail the stand-in was handed.
std::vector<std::string> bodies(const std::vector<Kept>& k) {
  std::vector<std::string> out;
  for (const Kept& m : k) out.push_back(read_back(m.bytes).text);
  return out;
}

TEST_F(SendBoard, Run_ManyPacketsSentKeptAndSkipped) {
  const std::string text = email_text("A@EXAMPLE.ORG", "T", "Not ours\r\n");
  const std::string post = typed(26, 1, 2, "a post to a sub");
  const std::string other_node = typed(7, 5, 2, text);
  const std::string no_user = typed(7, 1, 99, text);
  const std::string gated = typed(7, 1, 0, text);
  PacketSpec encoded_spec;
  encoded_spec.method = 1;
  encoded_spec.text = text;
  const std::string encoded = packet(encoded_spec);
  PacketSpec listed;  // for a list of nodes, the gateway among them
  listed.tosys = 0;
  listed.nodes = {3, 32767};
  listed.text = email_text("B@EXAMPLE.ORG", "T", "Second\r\n");
  // Packets for other nodes, which the analyser should not have put here:
  // by tosys, and by a list without the gateway.
  PacketSpec to_node_5;
  to_node_5.tosys = 5;
  to_node_5.text = text;
  PacketSpec to_others = listed;
  to_others.nodes = {3, 4};
  const std::string elsewhere = packet(to_node_5) + packet(to_others);
  outbound(email("A@EXAMPLE.ORG", "T", "First\r\n") + marked(email("A@EXAMPLE.ORG", "T", "Done before\r\n")) + post +
           other_node + packet(listed) + no_user + gated + encoded + elsewhere +
           email("C@EXAMPLE.ORG", "T", "Third\r\n", 1));
  const test::Outcome o = run();
  EXPECT_EQ(o.status, 65) << "what was kept needs a look";
  EXPECT_EQ(bodies(kept()), (std::vector<std::string>{"First\n", "Second\n", "Third\n"}));
  EXPECT_TRUE(test::same_bytes(test::slurp(net("S32767.KEEP")), post + other_node + no_user + gated + encoded + elsewhere));
  EXPECT_FALSE(test::exists(net("S32767.NET")));
  EXPECT_FALSE(test::exists(net("S32767.SND")));
  EXPECT_TRUE(netmail().empty()) << "nobody of this board to tell, and a packet for another node is nobody's to bounce";
  // One line on standard error for each packet kept, and the tally.
  EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 7) << o.err;
  EXPECT_NE(o.err.find("ptk-send: a packet of type 7 from user 2 @1 is for node 5, not the gateway's to send\n"),
            std::string::npos)
      << o.err;
  EXPECT_NE(o.out.find("3 sent, 0 not sent (the users told), 2 of other types kept, 3 not from this board's users kept, "
                       "2 for other nodes kept"),
            std::string::npos)
      << o.out;

  // The next run appends to the kept packets, never over them.
  outbound(post);
  EXPECT_EQ(run().status, 65);
  EXPECT_TRUE(test::same_bytes(test::slurp(net("S32767.KEEP")),
                               post + other_node + no_user + gated + encoded + elsewhere + post));
}

TEST_F(SendBoard, Run_CutShortAtEveryByte) {
  const std::vector<std::string> packets = {email("A@EXAMPLE.ORG", "One", "1\r\n"), email("B@EXAMPLE.ORG", "Two", "2\r\n"),
                                            email("C@EXAMPLE.ORG", "Three", "3\r\n")};
  const std::string file = packets[0] + packets[1] + packets[2];
  for (std::size_t cut = 1; cut < file.size(); ++cut) {
    SCOPED_TRACE("cut at byte " + std::to_string(cut));
    std::filesystem::remove_all(dir_ / "outbox");
    std::filesystem::create_directory(dir_ / "outbox");
    std::filesystem::remove(net("S32767.BAD"));
    outbound(file.substr(0, cut));
    std::size_t whole = 0, end = 0;
    while (whole < packets.size() && end + packets[whole].size() <= cut) end += packets[whole++].size();
    const test::Outcome o = run();
    EXPECT_EQ(kept().size(), whole);
    if (end == cut) {
      EXPECT_EQ(o.status, 0) << o.err;
      EXPECT_FALSE(test::exists(net("S32767.BAD")));
    } else {
      EXPECT_EQ(o.status, 65) << o.err;
      EXPECT_TRUE(test::same_bytes(test::slurp(net("S32767.BAD")), file.substr(end, cut - end)));
      EXPECT_NE(o.err.find("cut short at byte " + std::to_string(end)), std::string::npos) << o.err;
    }
    EXPECT_FALSE(test::exists(net("S32767.NET")) || test::exists(net("S32767.SND")));
    if (HasFailure()) break;
  }
}

TEST_F(SendBoard, Run_CompressedFileKeptWhole) {
  const std::string file = std::string("\xFE\xFF\xFE\xFF", 4) + email("A@EXAMPLE.ORG", "T", "x\r\n");
  test::spit(net("S32767.BAD"), "before");
  outbound(file);
  const test::Outcome o = run();
  EXPECT_EQ(o.status, 65);
  EXPECT_NE(o.err.find("compressed"), std::string::npos) << o.err;
  EXPECT_TRUE(kept().empty());
  EXPECT_TRUE(test::same_bytes(test::slurp(net("S32767.BAD")), "before" + file));
  EXPECT_FALSE(test::exists(net("S32767.SND")));
}

// A run killed half way left its work file, with its first packet marked;
// meanwhile the network software wrote a new S32767.NET.  The next run
// sends the rest of the work file, then the new file.
TEST_F(SendBoard, Run_TakesUpTheWorkFileFirst) {
  packet_file(net("S32767.SND"), marked(email("A@EXAMPLE.ORG", "T", "Sent before the kill\r\n")) +
                                     email("B@EXAMPLE.ORG", "T", "Left\r\n"));
  outbound(email("C@EXAMPLE.ORG", "T", "New\r\n"));
  const test::Outcome o = run();
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(bodies(kept()), (std::vector<std::string>{"Left\n", "New\n"}));
  EXPECT_TRUE(test::names_in(dir_ / "NET").empty());
}

// A file the network software still has open for writing is left to it.
TEST_F(SendBoard, Run_FileBeingWrittenIsLeft) {
  const std::string file = email("A@EXAMPLE.ORG", "T", "Wait\r\n");
  outbound(file);
  const int writer = ::open(net("S32767.NET").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(writer, 0);
  const test::Outcome o = run();
  ::close(writer);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("S32767.NET in NET\\ is being written"), std::string::npos) << o.out;
  EXPECT_TRUE(kept().empty());
  EXPECT_EQ(test::slurp(net("S32767.NET")), file);
  EXPECT_EQ(run().status, 0);
  EXPECT_EQ(kept().size(), 1u);
}

TEST_F(SendBoard, Check_ShowsAndChangesNothing) {
  const std::string last = email("B@EXAMPLE.ORG", "T", "cut");
  const std::string file = email("A@EXAMPLE.ORG", "T", "x\r\n") + typed(26, 1, 2, "post") + email("BAD", "T", "x\r\n") + last;
  outbound(file.substr(0, file.size() - 2));
  const test::Outcome o = run({"--check"});
  EXPECT_EQ(o.status, 65);
  // Each directory it looks in, with the node it takes, and each mail's From, To and Date.
  EXPECT_NE(o.out.find("the mail domain: bbs.example.org; the board's clock in the host's local zone\n"),
            std::string::npos) << o.out;
  EXPECT_NE(o.out.find("WWIVNET\\ (WWIVnet, node 7): no S32767.NET\n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("NET\\ (FILEnet, node 1): S32767.NET, "), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("would send the mail of user 2 to a@example.org: From: Night Owl <night.owl@bbs.example.org>, "
                       "To: a@example.org, Date: Tue, 24 Dec 2024 00:26:40 +0000\n"),
            std::string::npos)
      << o.out;
  EXPECT_NE(o.out.find("would keep a packet of type 26 in S32767.KEEP"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("would not send the mail of user 2 to BAD"), std::string::npos) << o.out;
  EXPECT_NE(o.err.find("would keep " + std::to_string(last.size() - 2) + " bytes of a packet cut short"), std::string::npos) << o.err;
  EXPECT_TRUE(o.out.ends_with("a run would exit with status 65\n")) << o.out;
  EXPECT_TRUE(kept().empty());
  EXPECT_EQ(test::names_in(dir_ / "NET"), std::vector<std::string>{"S32767.NET"});
  EXPECT_EQ(test::slurp(net("S32767.NET")), file.substr(0, file.size() - 2));
  EXPECT_TRUE(netmail().empty());
}

// What each end of the mail server's sendmail does, as Postfix's pipe
// delivery takes its commands: a status that means "try later" (75, 71),
// a sendmail killed by a signal or still at work at the time limit, and
// one that cannot be started keep the mail and the rest for the next run;
// any other refusal marks it done and tells its writer, whom PTK then
// delivers it to.
TEST_F(SendBoard, Sendmail_EndDecides) {
  struct Row {
    const char* what;
    std::string does;  // the stand-in's; "missing": no such program, "plain": not executable
    int exit;          // of ptk-send
    bool told;         // the writer has a netmail
    std::string line;  // on standard error
  };
  const std::vector<Row> rows = {
      {"try later", "75", 75, false, "sendmail asked to try again later, exit status 75 (4.3.0 try later)"},
      {"a resource problem", "71", 75, false, "sendmail asked to try again later, exit status 71"},
      {"killed by SIGKILL", "SIGKILL", 75, false, "sendmail was killed by signal 9 (Killed)"},
      {"killed by SIGSEGV", "SIGSEGV", 75, false, "sendmail was killed by signal 11 (Segmentation fault)"},
      {"hangs", "hang", 75, false, "sendmail had not finished after 1 seconds and was stopped"},
      {"no such user", "67", 65, true, "the mail server refused it (exit status 67)"},
      {"another failure", "1", 65, true, "the mail server refused it (exit status 1)"},
      {"no such program", "missing", 75, false, "cannot run "},
      {"not executable", "plain", 75, false, "cannot run "},
  };
  const std::string file = email("A@EXAMPLE.ORG", "First", "1\r\n", 3) + email("B@EXAMPLE.ORG", "Second", "2\r\n", 3);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (const char* d : {"outbox", "NETMAIL", "NET"}) {
      std::filesystem::remove_all(dir_ / d);
      std::filesystem::create_directory(dir_ / d);
    }
    outbound(file);
    std::vector<std::string> args = {"--sendmail-timeout", "1"};
    if (row.does == "missing") args = {"--sendmail", dir_ / "no-such-sendmail"};
    if (row.does == "plain") {
      test::spit(dir_ / "plain-file", "#!/bin/sh\nexit 0\n");
      args = {"--sendmail", dir_ / "plain-file"};
    }
    sendmail_does(row.told ? row.does : row.does == "missing" || row.does == "plain" ? "0" : row.does,
                  row.told ? "5.1.1 <a@example.org>: Recipient address rejected" : "4.3.0 try later");
    const test::Outcome o = run(args);
    EXPECT_EQ(o.status, row.exit) << o.err;
    EXPECT_NE(o.err.find(row.line), std::string::npos) << o.err;
    const bool started = row.does != "missing" && row.does != "plain";
    EXPECT_EQ(kept().size(), !started ? 0u : row.told ? 2u : 1u);
    if (row.does == "hang") {
      // Its child, in its process group, was ended with it.
      const int child = std::atoi(test::slurp(dir_ / "hung").c_str());
      EXPECT_GT(child, 0);
      EXPECT_TRUE(test::wait_until_ended(child, 5000)) << "the stand-in's child " << child << " still ran";
    }
    if (row.told) {
      EXPECT_EQ(netmail(), (std::vector<std::string>{"1.MSG", "2.MSG"}));
      EXPECT_FALSE(test::exists(net("S32767.SND")));
      const std::string msg = test::slurp(dir_ / "NETMAIL/1.MSG");
      EXPECT_EQ(std::string(msg.data()), "MAILER-DAEMON");
      EXPECT_EQ(std::string(msg.data() + netmail::kToUserOffset), "3");
      EXPECT_EQ(std::string(msg.data() + netmail::kSubjectOffset), "Not sent: First");
      EXPECT_NE(msg.find("Why: " + row.line + "\r"), std::string::npos);
      EXPECT_NE(msg.find("\rThe mail server said:\r5.1.1 <a@example.org>: Recipient address rejected\r"),
                std::string::npos);
      EXPECT_EQ(msg.substr(netmail::kHeaderSize, netmail::kTextSkip), std::string("\x01PID: ptk-send, mail server\r"));
      // PTK delivers it to the writer, user 3.
      const test::Outcome toss = test::run_ptk({dir_.path});
      EXPECT_EQ(toss.status, 0) << toss.out;
      const std::string dat = test::slurp(dir_ / "DATA/INTERNET.DAT");
      ASSERT_FALSE(dat.empty());
      EXPECT_EQ(dat[0], '\x03');
      // Its first line stands below the record's separator, not on it.
      EXPECT_NE(dat.find(std::string(78, '-') + "\x03" "0\r\r\nYour mail could not be sent."), std::string::npos)
          << test::show(dat.substr(0, 200));
      std::filesystem::remove(dir_ / "DATA/INTERNET.DAT");
    } else {
      // Nothing is marked, nobody told: the next run, with a working mail
      // server, sends both.
      EXPECT_TRUE(netmail().empty());
      EXPECT_EQ(test::slurp(net("S32767.SND")), file);
      EXPECT_NE(o.err.find("the rest wait for the next run"), std::string::npos) << o.err;
      sendmail_status(0);
      EXPECT_EQ(run().status, 0);
      EXPECT_EQ(bodies(kept()).back(), "2\n");
      EXPECT_FALSE(test::exists(net("S32767.SND")));
    }
  }
}

}  // namespace
}  // namespace send_test
