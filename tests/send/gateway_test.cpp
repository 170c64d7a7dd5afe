// SPDX-License-Identifier: Apache-2.0
// Where ptk-send finds the gateway's outbound file on a board with several
// networks (WWIV's own Internet network is FILEnet, of type WWIVnet): in
// whichever network directory of NETWORKS.DAT holds it, in any case of its
// name, each sent with that network's node as the board's; what it says
// when none holds one; --net and the node it takes; and a mail domain that
// no answer could reach.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/send/send_fixture.h"
#include "tools/board_maker.h"

namespace send_test {
namespace {

// A mail from user 2 of node `fromsys`.
std::string mail_from(std::uint16_t fromsys, const std::string& body) {
  Email e;
  e.to = "PAT@EXAMPLE.ORG";
  e.title = "T";
  e.sender = "Night Owl #2 @" + std::to_string(fromsys);
  e.body = body + "\r\n";
  return email_packet(e, 2, fromsys);
}

TEST_F(SendBoard, Gateway_InEveryNetworkWithItsNode) {
  struct Row {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // path under the board, packets
    std::vector<std::string> args;
    int exit;
    std::vector<std::string> sent;  // the bodies, in order
    std::string node_of_first;      // the node in the first one's Message-ID
    std::string line;               // on standard output or error
  };
  const std::vector<Row> rows = {
      {"FILEnet's directory, the name in lower case", {{"NET/s32767.net", mail_from(1, "Via FILEnet")}}, {}, 0,
       {"Via FILEnet\n"}, ".1@", "sent the mail of user 2 from night.owl@bbs.example.org to pat@example.org"},
      {"WWIVnet's too, with WWIVnet's node", {{"WWIVNET/S32767.NET", mail_from(7, "Via WWIVnet")}}, {}, 0,
       {"Via WWIVnet\n"}, ".7@", "sent the mail of user 2 from night.owl@bbs.example.org"},
      {"both, in the order of NETWORKS.DAT",
       {{"NET/S32767.NET", mail_from(1, "Second")}, {"WWIVNET/S32767.NET", mail_from(7, "First")}}, {}, 0,
       {"First\n", "Second\n"}, ".7@", "2 sent"},
      {"a mail of node 1 in WWIVnet's directory is another node's", {{"WWIVNET/S32767.NET", mail_from(1, "No")}}, {}, 65,
       {}, "", "a mail from user 2 @1 is not from a user of this board (node 7): it is not sent"},
      {"--net names WWIVnet's directory: WWIVnet's node", {{"WWIVNET/S32767.NET", mail_from(7, "By --net")}},
       {"--net", "wwivnet"}, 0, {"By --net\n"}, ".7@", "sent the mail of user 2"},
      {"--net names a directory no network has", {{"OTHER/S32767.NET", mail_from(1, "No")}}, {"--net", "OTHER"}, 78, {},
       "", "ptk-send: no node number of this board in the network directory OTHER\\: no network of NETWORKS.DAT with a "
           "node has it; give --board-node N\n"},
      {"--net and --board-node", {{"OTHER/S32767.NET", mail_from(9, "Nine")}}, {"--net", "OTHER", "--board-node", "9"},
       0, {"Nine\n"}, ".9@", "sent the mail of user 2"},
      {"a network without a node of this board", {{"INET/S32767.NET", mail_from(1, "No")}, {"NET/S32767.NET", mail_from(1, "Yes")}},
       {}, 78, {"Yes\n"}, ".1@",
       "ptk-send: S32767.NET in INET\\ (INTERNET, no node of this board) is not sent: NETWORKS.DAT gives no node of "
       "this board in that network; give --board-node N\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (const char* d : {"outbox", "NET", "WWIVNET", "OTHER", "INET"}) {
      std::filesystem::remove_all(dir_ / d);
      board::make_dir(dir_ / d);
    }
    test::spit(dir_ / "DATA/NETWORKS.DAT", network_record(0, "WWIVnet", "WWIVNET\\", 7) +
                                               network_record(2, "INTERNET", "INET\\", 0) +
                                               network_record(0, "FILEnet", "NET\\", 1));
    for (const auto& [path, bytes] : row.files) packet_file(dir_ / path, bytes);
    const test::Outcome o = run(row.args);
    EXPECT_EQ(o.status, row.exit) << o.out << o.err;
    EXPECT_NE((o.out + o.err).find(row.line), std::string::npos) << o.out << o.err;
    const std::vector<Kept> k = kept();
    ASSERT_EQ(k.size(), row.sent.size()) << o.out << o.err;
    for (std::size_t i = 0; i < k.size(); ++i) EXPECT_EQ(read_back(k[i].bytes).text, row.sent[i]);
    if (!k.empty()) {
      EXPECT_NE(read_back(k[0].bytes).message_id.find(row.node_of_first), std::string::npos);
    }
  }
}

// No network directory holds the outbound file: the run says where it
// looked, and so does --check, which ends with the status a run gives.
TEST_F(SendBoard, Gateway_NoneHoldsOne) {
  board::make_dir(dir_ / "GONE");
  std::filesystem::remove_all(dir_ / "GONE");
  test::spit(dir_ / "DATA/NETWORKS.DAT",
             network_record(0, "WWIVnet", "WWIVNET\\", 7) + network_record(0, "FILEnet", "NET\\", 1) +
                 network_record(1, "FIDONET", "GONE\\", 3));
  const std::string looked =
      "no S32767.NET in any network directory; looked in WWIVNET\\ (WWIVnet, node 7), NET\\ (FILEnet, node 1), "
      "GONE\\ (FIDONET, node 3), which cannot be used: No such file or directory\n";
  const test::Outcome o = run();
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, looked);
  EXPECT_EQ(o.err, "");
  const test::Outcome check = run({"--check"});
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(check.out,
            "the mail domain: bbs.example.org; the board's clock in the host's local zone\n"
            "WWIVNET\\ (WWIVnet, node 7): no S32767.NET\n"
            "NET\\ (FILEnet, node 1): no S32767.NET\n"
            "GONE\\ (FIDONET, node 3): cannot be used: No such file or directory\n" +
                looked + "a run would exit with status 0\n");
}

// A mail domain without a dot (a host's short name, as /etc/mailname holds
// on many a machine) is refused: no answer could reach an address in it.
// /etc/mailname itself is this machine's; the run sees one of its own, in
// a mount namespace of its own, as root can make it.
TEST_F(SendBoard, MailDomain_WithoutADotIsRefused) {
  outbound(email("A@EXAMPLE.ORG", "T", "x\r\n"));
  const std::string how =
      ", so no answer could ever reach an address in it: give the board's own domain with --domain NAME (for "
      "ptk-send@.service in PTK_SEND_OPTIONS of the board's /etc/ptk/BOARD.conf), or put it in /etc/mailname\n";
  const test::Outcome given = run({"--domain", "vm"});
  EXPECT_EQ(given.status, 78);
  EXPECT_EQ(given.err, "ptk-send: the mail domain vm has no dot" + how);

  const std::string unshare = test::find_program("unshare");
  if (::geteuid() != 0 || unshare.empty()) GTEST_SKIP() << "only root can give a run an /etc/mailname of its own";
  // /etc in the run's own namespace: a tmpfs of links to the real one's
  // files, but for mailname.
  const std::string etc = dir_ / "etc-real";
  board::make_dir(etc);
  const std::string script =
      "set -e\n"
      "mount --make-rprivate /\n"
      "mount --bind /etc \"$1\"\n"
      "mount -t tmpfs tmpfs /etc\n"
      "for f in \"$1\"/* \"$1\"/.[!.]*; do [ -e \"$f\" ] || [ -L \"$f\" ] || continue; ln -s \"$f\" /etc/; done\n"
      "rm -f /etc/mailname\n"
      "echo vm > /etc/mailname\n"
      "shift\n"
      "exec \"$@\"\n";
  test::Child c = child();
  c.args = {"--mount", "sh", "-c", script, "sh", etc, kSend, "--sendmail", sendmail()};
  const test::Outcome o = test::run_program(unshare, c);
  if (o.err.find("unshare failed") != std::string::npos || o.err.find("mount:") != std::string::npos)
    GTEST_SKIP() << "no mount namespace here: " << o.err;
  EXPECT_EQ(o.status, 78) << o.err;
  EXPECT_EQ(o.err, "ptk-send: the mail domain vm (from /etc/mailname) has no dot" + how);
  EXPECT_TRUE(kept().empty());
  EXPECT_TRUE(test::exists(net("S32767.NET")));
}

}  // namespace
}  // namespace send_test
