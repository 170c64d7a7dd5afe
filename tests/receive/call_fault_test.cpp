// SPDX-License-Identifier: Apache-2.0
// One system call of a delivery failing at a time, made to fail for real
// by strace's fault injection: a read of USER.LST, PTK.CFG or the spooled
// mail, the listing of the netmail directory, the naming of one of several
// messages, the flush after they are named.  Whatever fails, the mail server hears 75 and keeps the mail,
// and the board holds either every message of the delivery, whole, or
// none of them.
#include <filesystem>
#include <string>
#include <vector>


#include "tests/receive/receive_fixture.h"
#include "tests/test_support.h"
#include "tools/board_maker.h"

namespace {

using namespace receive_test;

class CallFault : public ReceiveFault {
 protected:
  void SetUp() override {
    ReceiveFault::SetUp();
    strace_ = test::find_program("strace");
  }
  // One delivery under strace: `inject` fails the calls it names on the
  // files of `paths` (each given as the program names it and whole).
  test::Outcome receive_failing(const std::vector<std::string>& paths, const std::vector<std::string>& inject,
                                const std::vector<std::string>& recipients = {"sysop@bbs.example"},
                                const std::vector<std::string>& options = {}) {
    test::Child c = child();
    std::vector<std::string> all;
    for (const std::string& p : paths) {
      all.push_back(p);
      if (!p.starts_with("/")) all.push_back(dir_ / p);
    }
    c.args = options;
    c.args.push_back("--");
    c.args.insert(c.args.end(), recipients.begin(), recipients.end());
    const test::Outcome o = test::run_failing_calls(strace_, kReceive, c, all, inject);
    EXPECT_EQ(o.out, "");
    return o;
  }
  std::string strace_;
};

#define NEED_STRACE() \
  if (strace_.empty()) GTEST_SKIP() << "strace is not installed"

// Each fault of the board's files is the board's trouble: 75, the file and
// the directory named with the system's reason, and no message made.
TEST_F(CallFault, ABoardFileThatCannotBeReadMakesTheMailWait) {
  NEED_STRACE();
  put_message("2.MSG");
  put_message("5.MSG");
  struct Case {
    const char* what;
    std::string path;
    std::string inject;
    std::string recipient;
    std::string said;  // in the line on standard error
  } cases[] = {
      {"USER.LST not opened", "DATA/USER.LST", "openat:error=EACCES", "sysop@bbs.example",
       "cannot read USER.LST in DATA\\ (" + dir_ / "DATA): Permission denied"},
      {"USER.LST not opened, for a user number", "DATA/USER.LST", "openat:error=EMFILE", "1@bbs.example",
       "cannot read USER.LST in DATA\\ (" + dir_ / "DATA): Too many open files"},
      {"USER.LST not read", "DATA/USER.LST", "read:error=EIO", "dark.star@bbs.example",
       "cannot read USER.LST in DATA\\ (" + dir_ / "DATA): Input/output error"},
      {"USER.LST not measured, for a user number", "DATA/USER.LST", "newfstatat:error=EIO", "2@bbs.example",
       "Input/output error"},
      {"USER.LST's record not read, for a user number", "DATA/USER.LST", "pread64:error=EIO", "2@bbs.example",
       "cannot read USER.LST in DATA\\ (" + dir_ / "DATA): Input/output error"},
      {"PTK.CFG not opened", "PTK.CFG", "openat:error=EACCES", "sysop@bbs.example",
       "cannot read PTK.CFG in " + dir_.path + ": Permission denied"},
      // Never the values a short file would give, which PTK would refuse.
      {"PTK.CFG not read", "PTK.CFG", "read:error=EIO", "sysop@bbs.example",
       "cannot read PTK.CFG in " + dir_.path + ": Input/output error"},
      {"the netmail directory not opened for its listing", "NETMAIL", "openat:error=EMFILE:when=1",
       "sysop@bbs.example", "cannot list the netmail directory: Too many open files"},
      {"the netmail directory's listing not read", "NETMAIL", "getdents64:error=EIO", "sysop@bbs.example",
       "cannot list the netmail directory: Input/output error"},
  };
  for (const Case& k : cases) {
    const test::Outcome o = receive_failing({k.path}, {k.inject}, {k.recipient});
    EXPECT_EQ(o.status, 75) << k.what << ": " << o.err;
    EXPECT_NE(o.err.find(k.said), std::string::npos) << k.what << ": " << o.err;
    EXPECT_EQ(netmail(), (std::vector<std::string>{"2.MSG", "5.MSG"})) << k.what;
  }
  // Mended, the retry goes one past the highest.
  const test::Outcome o = receive_failing({"DATA/USER.LST"}, {"read:error=EIO:when=99"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(netmail(), (std::vector<std::string>{"2.MSG", "5.MSG", "6.MSG"}));
}

// A mail for two users whose second message cannot be named: the first,
// named already, is taken back, so the retry makes no second copy of it.
// When even that fails, the line says which message will come again.
TEST_F(CallFault, SeveralRecipientsAllOrNothing) {
  NEED_STRACE();
  const std::vector<std::string> both = {"sysop@bbs.example dark.star@bbs.example"};
  test::Outcome o = receive_failing({"NETMAIL/2.MSG"}, {"renameat2:error=EIO"}, both);
  EXPECT_EQ(o.status, 75) << o.err;
  EXPECT_NE(o.err.find("cannot write the messages into NETMAIL\\"), std::string::npos) << o.err;
  EXPECT_EQ(netmail(), std::vector<std::string>{});

  o = receive_failing({"NETMAIL/1.MSG", "NETMAIL/2.MSG"}, {"renameat2:error=EIO:when=2", "unlink:error=EIO"}, both);
  EXPECT_EQ(o.status, 75) << o.err;
  EXPECT_NE(o.err.find("1.MSG could not be taken back and will come again"), std::string::npos) << o.err;
  EXPECT_EQ(netmail(), std::vector<std::string>{"1.MSG"});
  EXPECT_TRUE(whole_message(test::slurp(dir_ / "NETMAIL/1.MSG"), "Hello from the Internet."));
}

// Each way a message can get its name without replacing a file, made the
// one taken by refusing the ways before it as a file system without them
// does: RENAME_NOREPLACE, a hard link, the name made empty and the message
// renamed onto it.  Each gives the same whole messages and leaves nothing
// else; a failure of the last step takes the empty name away again.
TEST_F(CallFault, EveryWayOfNamingGivesTheSameMessages) {
  NEED_STRACE();
  const std::vector<std::string> both = {"sysop@bbs.example dark.star@bbs.example"};
  const test::Outcome first = receive_failing({}, {}, both);
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string one = test::slurp(dir_ / "NETMAIL/1.MSG"), two = test::slurp(dir_ / "NETMAIL/2.MSG");
  const auto date_free = [](std::string m) { return m.replace(0x90, 20, 20, ' '); };  // its dateTime field
  struct Way {
    const char* what;
    std::vector<std::string> inject;
  } ways[] = {
      {"a link", {"renameat2:error=EINVAL"}},
      {"no flag of renameat2 at all", {"renameat2:error=ENOSYS"}},
      {"the name made empty first", {"renameat2:error=EINVAL", "link:error=EPERM"}},
      {"the same, links unsupported", {"renameat2:error=EINVAL", "link:error=EOPNOTSUPP"}},
  };
  for (const Way& w : ways) {
    std::filesystem::remove_all(dir_ / "NETMAIL");
    board::make_dir(dir_ / "NETMAIL");
    const test::Outcome o = receive_failing({"NETMAIL/1.MSG", "NETMAIL/2.MSG"}, w.inject, both);
    EXPECT_EQ(o.status, 0) << w.what << ": " << o.err;
    ASSERT_EQ(netmail(), (std::vector<std::string>{"1.MSG", "2.MSG"})) << w.what;
    EXPECT_EQ(date_free(test::slurp(dir_ / "NETMAIL/1.MSG")), date_free(one)) << w.what;
    EXPECT_EQ(date_free(test::slurp(dir_ / "NETMAIL/2.MSG")), date_free(two)) << w.what;
  }

  // The rename onto the empty name fails: the name goes again, the mail
  // waits, and the first message, already named, is taken back.  (strace
  // picks out no rename(2) by its paths: these are the program's only ones.)
  std::filesystem::remove_all(dir_ / "NETMAIL");
  board::make_dir(dir_ / "NETMAIL");
  const test::Outcome o =
      receive_failing({}, {"renameat2:error=EINVAL", "link:error=EPERM", "rename:error=EIO:when=2"}, both);
  EXPECT_EQ(o.status, 75) << o.err;
  EXPECT_NE(o.err.find("cannot name the new file: Input/output error"), std::string::npos) << o.err;
  EXPECT_EQ(netmail(), std::vector<std::string>{});
}

// Once every message has its name, the mail is delivered: a failure of the
// last step (the directory's flush) is a warning the sysop hears, never a
// retry that would bring the mail again.
TEST_F(CallFault, AFailureAfterTheMessagesAreNamedIsAWarning) {
  NEED_STRACE();
  const test::Outcome o = receive_failing({"NETMAIL"}, {"fsync:error=EIO"}, {"sysop@bbs.example dark.star@bbs.example"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.err.find("warning: messages 1.MSG, 2.MSG were delivered, but cannot flush the directory: Input/output error"),
            std::string::npos)
      << o.err;
  EXPECT_EQ(netmail(), (std::vector<std::string>{"1.MSG", "2.MSG"}));  // and no temporary file beside them
  EXPECT_TRUE(whole_message(test::slurp(dir_ / "NETMAIL/1.MSG"), "Hello from the Internet."));
}

// Every read of the spooled mail failing in turn, from the parser's first
// to the last read of its attachment: each is 75 and no message, and the
// one run in which no read fails delivers the whole message.
TEST_F(CallFault, AReadOfTheMailThatFailsIsNeverItsEnd) {
  NEED_STRACE();
  std::string attachment;
  for (int i = 0; i < 3000; ++i) attachment += "QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVow\n";
  put_mail(kMailer.substr(0, kMailer.size() - 1) +
           "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=B\n\n--B\nContent-Type: text/plain\n\n" +
           big_body(60000, "END OF THE TEXT") + "--B\nContent-Type: application/octet-stream; name=a.bin\n"
           "Content-Transfer-Encoding: base64\n\n" + attachment + "--B\nContent-Type: text/plain\n\nTHE LAST PART\n--B--\n");
  const test::Outcome clean = receive(child({"--max-text", "1000000"}));
  ASSERT_EQ(clean.status, 0) << clean.err;
  const std::string reference = test::slurp(dir_ / "NETMAIL/1.MSG");
  ASSERT_TRUE(whole_message(reference, "THE LAST PART"));
  ASSERT_NE(reference.find("[attachment: a.bin, application/octet-stream, 79 KB, not delivered]"), std::string::npos);
  ::unlink((dir_ / "NETMAIL/1.MSG").c_str());

  int failed = 0;
  for (int n = 1; n < 500; ++n) {
    const test::Outcome o = receive_failing({dir_ / "mail"}, {"read:error=EIO:when=" + std::to_string(n)},
                                            {"sysop@bbs.example"}, {"--max-text", "1000000"});
    if (o.status == 0) {
      EXPECT_EQ(o.err, attachments_line(1));
      EXPECT_EQ(netmail(), std::vector<std::string>{"1.MSG"}) << "read " << n;
      EXPECT_TRUE(test::same_bytes(test::slurp(dir_ / "NETMAIL/1.MSG"), reference)) << "read " << n;
      break;
    }
    ++failed;
    EXPECT_EQ(o.status, 75) << "read " << n << ": " << o.err;
    EXPECT_EQ(o.err, "ptk-receive: cannot read the mail: Input/output error\n") << "read " << n;
    ASSERT_EQ(netmail(), std::vector<std::string>{}) << "read " << n;
  }
  EXPECT_GT(failed, 10) << "the mail is read in that many pieces";
  EXPECT_EQ(netmail(), std::vector<std::string>{"1.MSG"}) << "no run without a failed read";
}

// THREADS.PTK, where the mail is remembered for its answer, failing at
// each of its calls in turn: the mail is delivered all the same (status 0,
// the message whole), a warning names the file and the reason, and the
// mails it held before are held still, the new one not, so that no answer
// ever threads with a wrong mail.
TEST_F(CallFault, RememberedMailsThatFailNeverFailADelivery) {
  NEED_STRACE();
  const auto with_id = [](const std::string& id) {
    return "Message-ID: <" + id + ">\n" + mail("Hello from the Internet.\n");
  };
  put_mail(with_id("first@example.org"));
  ASSERT_EQ(receive().status, 0);
  ::unlink((dir_ / "NETMAIL/1.MSG").c_str());
  ASSERT_EQ(remembered_ids(), std::vector<std::string>{"first@example.org"});

  put_mail(with_id("second@example.org"));
  struct Case {
    std::string inject, reason;
  } cases[] = {
      {"openat:error=EACCES", "Permission denied"}, {"flock:error=ENOLCK", "No locks available"},
      {"pread64:error=EIO", "Input/output error"},  {"pwrite64:error=ENOSPC", "No space left on device"},
      {"pwrite64:error=EFBIG", "File too large"},
  };
  for (const Case& k : cases) {
    const test::Outcome o = receive_failing({"DATA/THREADS.PTK"}, {k.inject});
    EXPECT_EQ(o.status, 0) << k.inject << ": " << o.err;
    EXPECT_EQ(o.err, "ptk-receive: warning: the mail is delivered, but THREADS.PTK in DATA\\ (" + dir_ / "DATA" +
                         ") cannot keep it, so an answer will not thread with it: " + k.reason + "\n")
        << k.inject;
    EXPECT_EQ(netmail(), std::vector<std::string>{"1.MSG"}) << k.inject;
    EXPECT_TRUE(whole_message(test::slurp(dir_ / "NETMAIL/1.MSG"), "Hello from the Internet.")) << k.inject;
    ::unlink((dir_ / "NETMAIL/1.MSG").c_str());
    EXPECT_EQ(remembered_ids(), std::vector<std::string>{"first@example.org"}) << k.inject;
  }
  ASSERT_EQ(receive().status, 0);
  EXPECT_EQ(remembered_ids(), (std::vector<std::string>{"first@example.org", "second@example.org"}));
}

}  // namespace
