// SPDX-License-Identifier: Apache-2.0
// A fault of the board or the machine, made to happen one at a time: the
// run stops with its message, loses nothing and sends nothing twice, and
// the next run, the fault gone, does what is left.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "tests/send/send_fixture.h"

namespace send_test {
namespace {

// A post to a sub: a packet of type 26, which is kept.
std::string typed_post() {
  PacketSpec p;
  p.main_type = 26;
  p.text = "a post";
  return packet(p);
}

class SendFault : public SendBoard {
 protected:
  void SetUp() override {
    SendBoard::SetUp();
    if (!test::permissions_count()) GTEST_SKIP() << "cannot drop root here";
    test::open_to_all(dir_.path);
    ASSERT_EQ(::chmod(sendmail().c_str(), 0755), 0);
  }
  test::Outcome run_as_nobody(long file_size_limit = -1) const {
    test::Child c = child();
    c.as_nobody = true;
    c.file_size_limit = file_size_limit;
    return test::run_program(kSend, c);
  }
};

TEST_F(SendFault, Faults_OneAtATime) {
  const std::string mail = email("A@EXAMPLE.ORG", "T", "Sent\r\n");
  const std::string post = typed_post();
  struct Row {
    const char* what;
    std::string file;
    std::string dir;        // made read-only for the faulty run
    long file_size_limit;   // or -1
    int refusal;            // the stand-in's status
    std::string line;       // on standard error
  };
  const std::vector<Row> rows = {
      {"the network directory read-only", mail, "NET", -1, 0, "cannot claim S32767.NET"},
      {"no room for the kept packet", post + mail, "", 4096, 0, "cannot keep a packet of type 26 in S32767.KEEP"},
      {"the netmail directory read-only", mail, "NETMAIL", -1, 67, "cannot tell user 2 that the mail of user 2"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    for (const char* d : {"outbox", "NETMAIL", "NET"}) {
      std::filesystem::remove_all(dir_ / d);
      std::filesystem::create_directory(dir_ / d);
      ::chmod((dir_ / d).c_str(), 0777);
    }
    // A KEEP file past the limit already, so that appending to it fails.
    if (r.file_size_limit > 0) test::spit(net("S32767.KEEP"), std::string(static_cast<std::size_t>(r.file_size_limit), 'k'));
    outbound(r.file);
    ::chmod(net("S32767.NET").c_str(), 0666);
    if (r.file_size_limit > 0) ::chmod(net("S32767.KEEP").c_str(), 0666);
    sendmail_status(r.refusal);
    if (!r.dir.empty()) ::chmod((dir_ / r.dir).c_str(), 0555);
    const test::Outcome o = run_as_nobody(r.file_size_limit);
    if (!r.dir.empty()) ::chmod((dir_ / r.dir).c_str(), 0777);
    EXPECT_EQ(o.status, 74) << o.err;
    EXPECT_NE(o.err.find(r.line), std::string::npos) << o.err;
    const std::size_t handed = kept().size();
    EXPECT_LE(handed, 1u);

    const test::Outcome again = run_as_nobody();
    EXPECT_EQ(again.status, r.refusal == 0 && r.file_size_limit < 0 ? 0 : 65) << again.err;
    EXPECT_TRUE(test::names_in(dir_ / "NET") == std::vector<std::string>{} ||
                test::names_in(dir_ / "NET") == std::vector<std::string>{"S32767.KEEP"});
    if (r.file_size_limit > 0) {
      EXPECT_EQ(test::slurp(net("S32767.KEEP")), std::string(static_cast<std::size_t>(r.file_size_limit), 'k') + post)
          << "the packet kept once";
    }
    if (r.refusal != 0) {
      EXPECT_EQ(netmail(), std::vector<std::string>{"1.MSG"}) << "the user told once";
    } else {
      EXPECT_EQ(kept().size(), 1u) << "the mail handed over once";
    }
  }
}

// The message that tells a user of a refused mail cannot be numbered when
// every number below the maximum search is taken: the run stops for a
// later try and the packet waits, told once when there is room.
TEST_F(SendBoard, TellUser_EveryNumberTaken) {
  for (int n = 1; n < 300; ++n) test::spit(dir_ / ("NETMAIL/" + std::to_string(n) + ".MSG"), "x");
  outbound(email("A@EXAMPLE.ORG", "T", "Refused\r\n"));
  sendmail_status(67);
  const test::Outcome o = run();
  EXPECT_EQ(o.status, 75) << o.err;
  EXPECT_NE(o.err.find("cannot tell user 2 that the mail of user 2 to A@EXAMPLE.ORG was not sent: no message number "
                       "below the maximum search is free"),
            std::string::npos)
      << o.err;
  EXPECT_EQ(netmail().size(), 299u);

  for (int n = 1; n < 300; ++n) std::filesystem::remove(dir_ / ("NETMAIL/" + std::to_string(n) + ".MSG"));
  const test::Outcome again = run();
  EXPECT_EQ(again.status, 65) << again.err;
  EXPECT_EQ(netmail(), std::vector<std::string>{"1.MSG"});
  EXPECT_EQ(test::names_in(dir_ / "NET"), std::vector<std::string>{});
}

// The leases' guard cannot be set up: the run goes on as on a file system
// without leases and sends the mail, and says so, on standard error and in
// its status.
TEST_F(SendBoard, LeasesGuardThatFailsIsWarnedOf) {
  outbound(email("A@EXAMPLE.ORG", "T", "Hello\r\n"));
  test::Child c = child();
  for (const std::string& e : test::refusing_signal(FAIL_SIGNAL_LIBRARY, SIGIO)) c.env.push_back(e);
  const test::Outcome o = test::run_program(kSend, c);
  EXPECT_EQ(o.status, 74) << o.err;
  EXPECT_NE(o.err.find("ptk-send: "), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("lease"), std::string::npos) << o.err;
  ASSERT_EQ(kept().size(), 1u);
  EXPECT_EQ(read_back(kept()[0].bytes).to, "a@example.org");
  EXPECT_EQ(test::names_in(dir_ / "NET"), std::vector<std::string>{});
}

// Its own lines that cannot all be written (a full log) are in its exit
// status: the mail is sent all the same, but what the run did is not all
// told.
TEST_F(SendBoard, Lines_NotAllWrittenIsTold) {
  outbound(email("A@EXAMPLE.ORG", "T", "Hello\r\n"));
  test::Child c = child();
  c.stdout_path = "/dev/full";
  const test::Outcome o = test::run_program(kSend, c);
  EXPECT_EQ(o.status, 74) << o.err;
  EXPECT_EQ(kept().size(), 1u);
  EXPECT_EQ(test::names_in(dir_ / "NET"), std::vector<std::string>{});
}

// A notice ptk-send leaves as root belongs to the board, as PTK's files
// do: the board's own user, whose PTK tosses it, may delete it.
TEST_F(SendBoard, TellUser_NoticeOfRootIsTheBoards) {
  if (::geteuid() != 0) GTEST_SKIP() << "only a run as root makes files of another owner";
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "there is no user nobody to own the board";
  ASSERT_EQ(::chown((dir_ / "NETMAIL").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  outbound(email("A@EXAMPLE.ORG", "T", "Refused\r\n"));
  sendmail_status(67);
  EXPECT_EQ(run().status, 65);
  ASSERT_EQ(netmail(), std::vector<std::string>{"1.MSG"});
  struct stat st;
  ASSERT_EQ(::stat((dir_ / "NETMAIL/1.MSG").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, nobody->pw_uid);
  EXPECT_EQ(st.st_gid, nobody->pw_gid);
}

// One run under strace, which fails the calls `inject` names on the files
// of `paths` (each given as the program names it and whole).
class CallFault : public SendBoard {
 protected:
  void SetUp() override {
    SendBoard::SetUp();
    strace_ = test::find_program("strace");
    if (strace_.empty()) GTEST_SKIP() << "strace is not installed";
  }
  test::Outcome run_failing(const std::string& path, const std::string& inject) const {
    return test::run_failing_calls(strace_, kSend, child(), {path, dir_ / path}, {inject});
  }
  std::string strace_;
};

// A network directory that cannot be locked at all keeps nothing apart, as
// PTK holds for its netmail directory: the run sends nothing, says why and
// fails, and the packets wait.
TEST_F(CallFault, Run_NetworkDirectoryThatCannotBeLockedSendsNothing) {
  const std::string file = email("A@EXAMPLE.ORG", "T", "x\r\n");
  outbound(file);
  const test::Outcome o = run_failing("NET", "flock:error=ENOLCK");
  EXPECT_EQ(o.status, 74) << o.err;
  EXPECT_EQ(o.err, "ptk-send: cannot lock the network directory NET\\: No locks available\n");
  EXPECT_EQ(o.out, "");
  EXPECT_TRUE(kept().empty());
  EXPECT_EQ(test::slurp(net("S32767.NET")), file);
  EXPECT_EQ(run().status, 0);
  EXPECT_EQ(kept().size(), 1u);
}

// The directory's flush failing once the message that tells the user has
// its name: it is delivered and the packet done, so the user is told once,
// and the sysop hears of it on standard error and in the status.
TEST_F(CallFault, TellUser_FlushFailsAfterTheMessageIsNamed) {
  outbound(email("A@EXAMPLE.ORG", "T", "Refused\r\n"));
  sendmail_status(67);
  const test::Outcome o = run_failing("NETMAIL", "fsync:error=EIO");
  EXPECT_EQ(o.status, 74) << o.err;
  EXPECT_NE(o.err.find("the user is told in 1.MSG"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("warning: message 1.MSG was delivered, but cannot flush the directory: Input/output error"),
            std::string::npos)
      << o.err;
  EXPECT_EQ(netmail(), std::vector<std::string>{"1.MSG"});  // and no temporary file beside it

  const test::Outcome again = run();
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(netmail(), std::vector<std::string>{"1.MSG"}) << "the user told once";
  EXPECT_EQ(kept().size(), 1u) << "the mail handed over once";
}

// The claim where the file system has neither RENAME_NOREPLACE nor links
// (refused here as such a file system refuses them): the work file's name
// is made empty and S32767.NET renamed onto it.  Killed between the two,
// the run leaves that empty work file and the outbound file whole; the next
// run, on the same file system, takes up the empty work file, which holds
// nothing to send, then claims the outbound file and sends each mail once.
TEST_F(CallFault, Claim_ByAnEmptyNameKilledBetween) {
  const std::string packets = email("A@EXAMPLE.ORG", "T", "One\r\n") + email("B@EXAMPLE.ORG", "T", "Two\r\n");
  outbound(packets);
  const std::vector<std::string> work = {"NET/S32767.SND", net("S32767.SND")};
  const std::vector<std::string> neither = {"renameat2:error=EINVAL", "link:error=EPERM"};
  std::vector<std::string> killed = neither;
  killed.push_back("close:signal=SIGKILL:when=1");  // the empty name's, just made
  test::Outcome o = test::run_failing_calls(strace_, kSend, child(), work, killed);
  EXPECT_EQ(o.status, 128 + SIGKILL) << o.err;
  EXPECT_EQ(test::slurp(net("S32767.SND")), "");
  EXPECT_EQ(test::slurp(net("S32767.NET")), packets);
  EXPECT_EQ(kept().size(), 0u);

  o = test::run_failing_calls(strace_, kSend, child(), work, neither);
  EXPECT_EQ(o.status, 0) << o.err;
  ASSERT_EQ(kept().size(), 2u);
  EXPECT_EQ(read_back(kept()[0].bytes).to, "a@example.org");
  EXPECT_EQ(read_back(kept()[1].bytes).to, "b@example.org");
  EXPECT_EQ(test::names_in(dir_ / "NET"), std::vector<std::string>{});
}

// USER.LST that cannot be read when the sender is looked up is the board's
// trouble: the mail waits for the next run, never kept as if from nobody.
TEST_F(CallFault, Sender_UserListUnreadableMakesTheMailWait) {
  for (const char* inject : {"pread64:error=EIO", "openat:error=EACCES"}) {
    SCOPED_TRACE(inject);
    std::filesystem::remove_all(dir_ / "outbox");
    std::filesystem::create_directory(dir_ / "outbox");
    outbound(email("A@EXAMPLE.ORG", "T", "Sent\r\n"));
    const test::Outcome o = run_failing("DATA/USER.LST", inject);
    EXPECT_EQ(o.status, 75) << o.err;
    EXPECT_NE(o.err.find("cannot read the board's USER.LST"), std::string::npos) << o.err;
    EXPECT_FALSE(std::filesystem::exists(net("S32767.KEEP")));
    EXPECT_EQ(kept().size(), 0u);

    const test::Outcome again = run();
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(kept().size(), 1u);
    EXPECT_EQ(test::names_in(dir_ / "NET"), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace send_test
