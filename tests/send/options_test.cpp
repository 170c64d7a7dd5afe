// SPDX-License-Identifier: Apache-2.0
// ptk-send's command line and what a run must know before it sends: the
// manners every program of ours keeps, the board's node and domain, the
// network directory, and the faults of the board that make it wait.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "tests/send/send_fixture.h"
#include "tools/board_maker.h"

namespace send_test {
namespace {

TEST_F(SendBoard, Options_Manners) {
  const test::Outcome help = test::run_program(kSend, {dir_.path, {"--help"}});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: ptk-send [--board DIR]")) << help.out;
  const test::Outcome version = test::run_program(kSend, {dir_.path, {"--version"}});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("ptk-send ") + PTK_VERSION + "\n");
  struct Row {
    std::vector<std::string> args;
    std::string line;
  };
  const std::vector<Row> refused = {
      {{"--xyz"}, "unknown option --xyz"},
      {{"--node", "0"}, "--node takes a node number from 1 to 65534"},
      {{"--node=65535"}, "--node takes a node number from 1 to 65534"},
      {{"--board-node", "x"}, "--board-node takes a node number from 1 to 65534"},
      {{"--domain"}, "--domain takes NAME"},
      {{"extra"}, "no arguments but options, not extra"},
  };
  outbound(email("A@EXAMPLE.ORG", "T", "x\r\n"));
  for (const Row& r : refused) {
    const test::Outcome o = test::run_program(kSend, {dir_.path, r.args});
    EXPECT_EQ(o.status, 64) << r.args[0];
    EXPECT_EQ(o.err, "ptk-send: " + r.line + " (ptk-send --help lists the options)\n");
    EXPECT_EQ(o.out, "");
  }
  EXPECT_TRUE(kept().empty());
  EXPECT_TRUE(test::exists(net("S32767.NET")));
}

// What the run cannot go without refuses it (78) before a file is touched.
TEST_F(SendBoard, Settings_RefusedWithoutWhatTheyNeed) {
  outbound(email("A@EXAMPLE.ORG", "T", "x\r\n"));
  struct Row {
    const char* what;
    std::vector<std::string> args;
    std::function<void()> before;
    std::string line;
  };
  const std::vector<Row> rows = {
      {"a domain that is no host name", {"--domain", "bbs example"}, [] {}, "the mail domain bbs example is no host name"},
      {"no node of this board", {}, [this] { std::filesystem::remove(dir_ / "DATA/NETWORKS.DAT"); },
       "no node number of this board: NETWORKS.DAT names none; give --board-node N"},
      {"no PTK.CFG", {}, [this] { std::filesystem::remove(dir_ / "PTK.CFG"); }, "cannot read PTK.CFG in " + std::filesystem::canonical(dir_.path).string() + ": No such file or directory"},
      {"a network directory that is not there", {"--net", "NONE\\"}, [] {}, "the network directory NONE\\ cannot be used"},
      // Read at 1024 bytes, user 4's record would be USER08's: the mail
      // would go out under another user's name, and the answers to them.
      {"a USER_REC_LEN that does not fit USER.LST", {},
       [this] {
         std::vector<board::User> eleven;
         for (int k = 1; k <= 11; ++k) eleven.push_back({"USER" + std::string(k < 10 ? "0" : "") + std::to_string(k), "REAL NAME " + std::to_string(k)});
         test::spit(dir_ / "DATA/USER.LST", board::lived_in_user_lst(eleven, 512));
         outbound(email("A@EXAMPLE.ORG", "T", "x\r\n", 4));
       },
       "USER.LST does not look like records of 1024 bytes (it looks like records of 512): nothing is sent until "
       "USER_REC_LEN in PTK.CFG is right"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string cfg = test::slurp(dir_ / "PTK.CFG"), nets = test::slurp(dir_ / "DATA/NETWORKS.DAT"),
                      users = test::slurp(dir_ / "DATA/USER.LST"), out = test::slurp(net("S32767.NET"));
    r.before();
    const test::Outcome o = run(r.args);
    EXPECT_EQ(o.status, 78);
    EXPECT_TRUE(o.err.starts_with("ptk-send: " + r.line)) << o.err;
    EXPECT_TRUE(kept().empty());
    EXPECT_EQ(test::names_in(dir_ / "NET"), std::vector<std::string>{"S32767.NET"});
    test::spit(dir_ / "PTK.CFG", cfg);
    test::spit(dir_ / "DATA/NETWORKS.DAT", nets);
    test::spit(dir_ / "DATA/USER.LST", users);
    outbound(out);
  }
}

// Without NETWORKS.DAT the network is in the data directory, and the
// board's node comes from --board-node; --net and --node name others.
TEST_F(SendBoard, Settings_NetworkDirectoryAndNodes) {
  std::filesystem::remove(dir_ / "DATA/NETWORKS.DAT");
  packet_file(dir_ / "DATA/S32767.NET", email("A@EXAMPLE.ORG", "T", "Via DATA\r\n"));
  EXPECT_EQ(run({"--board-node", "1"}).status, 0);
  board::make_dir(dir_ / "OTHER");
  PacketSpec p;
  p.tosys = 5;
  p.fromsys = 9;
  p.text = email_text("B@EXAMPLE.ORG", "T", "Via OTHER\r\n");
  packet_file(dir_ / "OTHER/S5.NET", packet(p));
  EXPECT_EQ(run({"--net", "OTHER", "--node", "5", "--board-node", "9"}).status, 0);
  const std::vector<Kept> k = kept();
  ASSERT_EQ(k.size(), 2u);
  EXPECT_EQ(read_back(k[0].bytes).text, "Via DATA\n");
  EXPECT_EQ(read_back(k[1].bytes).text, "Via OTHER\n");
  EXPECT_TRUE(read_back(k[1].bytes).message_id.ends_with(".9@bbs.example.org>"));
  EXPECT_FALSE(test::exists(dir_ / "DATA/S32767.NET") || test::exists(dir_ / "OTHER/S5.NET"));
}

// A board that cannot be read just now, or a run already at work, is no
// mail lost: the packets wait for the next run.
TEST_F(SendBoard, Run_WaitsForTheBoard) {
  const std::string file = email("A@EXAMPLE.ORG", "T", "x\r\n");
  outbound(file);
  const std::string users = test::slurp(dir_ / "DATA/USER.LST");
  std::filesystem::remove(dir_ / "DATA/USER.LST");
  const test::Outcome o = run();
  EXPECT_EQ(o.status, 75);
  EXPECT_NE(o.err.find("cannot read the board's USER.LST"), std::string::npos) << o.err;
  EXPECT_EQ(test::slurp(net("S32767.SND")), file);
  test::spit(dir_ / "DATA/USER.LST", users);

  const int held = ::open((dir_ / "NET").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const test::Outcome locked = run();
  ::close(held);
  EXPECT_EQ(locked.status, 0) << locked.err;
  EXPECT_NE(locked.out.find("another ptk-send is at work"), std::string::npos) << locked.out;
  EXPECT_TRUE(kept().empty());
  EXPECT_EQ(run().status, 0);
  EXPECT_EQ(kept().size(), 1u);
}

}  // namespace
}  // namespace send_test
