// SPDX-License-Identifier: Apache-2.0
// Faults around a delivery by ptk-receive, made to happen for real: a full
// disk, the file-size limit, permissions, a board the tosser would refuse
// and a user list that cannot be read.  Whatever happens, the mail server
// hears one clear status, and nothing of the mail is left behind.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/receive/receive_fixture.h"
#include "tests/test_programs.h"
#include "tests/test_support.h"
#include "tools/board_maker.h"

namespace {

using namespace receive_test;

// A tmpfs of 64 KB mounted on a directory for as long as the guard lives;
// `why_not` says why it could not be mounted.
struct SmallDisk {
  explicit SmallDisk(const std::string& dir) : path(dir) {
    if (::geteuid() != 0) {
      why_not = "only root can mount a small tmpfs";
    } else if (::mount("tmpfs", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0777") != 0) {
      why_not = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    } else {
      mounted = true;
    }
  }
  ~SmallDisk() {
    if (mounted && ::umount2(path.c_str(), MNT_DETACH) != 0)
      ADD_FAILURE() << "cannot unmount the tmpfs at " << path << ": " << std::strerror(errno);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  std::string path, why_not;
  bool mounted = false;
};

// Fills the file system of `path` up, with a file of that name.
void fill_up(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  const std::string block(4096, 'f');
  int err = 0;
  for (;;) {
    if (::write(fd, block.data(), block.size()) < 0) {
      err = errno;
      break;
    }
  }
  ::close(fd);
  ASSERT_EQ(err, ENOSPC) << std::strerror(err);
}

// A netmail directory on a disk with no room left: the server is to try
// again later, and nothing of the mail stays behind, so that the retry,
// once there is room, delivers it whole.
TEST_F(ReceiveFault, FullDiskIsATemporaryFailureAndLeavesNothing) {
  const SmallDisk disk(dir_ / "NETMAIL");
  if (!disk.mounted) GTEST_SKIP() << disk.why_not;
  struct Case {
    const char* what;
    std::string mail;
    bool filled;
    std::vector<std::string> also_to;  // recipients besides the sysop
  } cases[] = {
      {"a message larger than the disk", mail(big_body(150000)), false, {}},
      // The first is written whole, and goes again with the second.
      {"two messages, room for one", mail(big_body(40000)), false, {"dark.star@bbs.example"}},
      {"a small message on a disk already full", mail("Hello.\n"), true, {}},
  };
  for (const Case& c : cases) {
    put_mail(c.mail);
    if (c.filled) fill_up(dir_ / "NETMAIL/filler");
    std::vector<std::string> args = {"--max-text", "1000000"};
    args.insert(args.end(), c.also_to.begin(), c.also_to.end());
    const test::Outcome o = receive(child(args));
    EXPECT_EQ(o.status, 75) << c.what << ": " << o.err;
    EXPECT_NE(o.err.find("No space left on device"), std::string::npos) << c.what << ": " << o.err;
    EXPECT_EQ(netmail(), c.filled ? std::vector<std::string>{"filler"} : std::vector<std::string>{}) << c.what;
    ::unlink((dir_ / "NETMAIL/filler").c_str());
  }
  // With room again, the retry of the small one goes through.
  const test::Outcome o = receive();
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(netmail(), std::vector<std::string>{"1.MSG"});
  EXPECT_TRUE(whole_message(test::slurp(dir_ / "NETMAIL/1.MSG"), "Hello."));
}

// The data directory's disk full when THREADS.PTK needs room for one more
// mail: the mail is delivered all the same, with a warning, and the mails
// remembered before are there still, whole; with room again the next one
// is kept beside them.
TEST_F(ReceiveFault, FullDiskForTheRememberedMailsNeverFailsADelivery) {
  const std::string users = test::slurp(dir_ / "DATA/USER.LST");
  const SmallDisk disk(dir_ / "DATA");
  if (!disk.mounted) GTEST_SKIP() << disk.why_not;
  test::spit(dir_ / "DATA/USER.LST", users);
  const auto deliver = [&](int n) {
    put_mail("Message-ID: <m" + std::to_string(n) + "@example.org>\n" + mail("Mail " + std::to_string(n) + ".\n"));
    return test::run_program(kReceive, child());
  };
  // Four slots fill the file's first page of the tmpfs; the fifth needs another.
  for (int n = 1; n <= 4; ++n) ASSERT_EQ(deliver(n).status, 0);
  fill_up(dir_ / "DATA/filler");
  test::Outcome o = deliver(5);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.err.find("warning: the mail is delivered, but THREADS.PTK in DATA\\"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find(": No space left on device\n"), std::string::npos) << o.err;
  EXPECT_EQ(netmail().size(), 5u);
  EXPECT_TRUE(whole_message(test::slurp(dir_ / "NETMAIL/5.MSG"), "Mail 5."));
  EXPECT_EQ(remembered_ids(), (std::vector<std::string>{"m1@example.org", "m2@example.org", "m3@example.org", "m4@example.org"}));
  ::unlink((dir_ / "DATA/filler").c_str());
  o = deliver(6);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(remembered_ids(), (std::vector<std::string>{"m1@example.org", "m2@example.org", "m3@example.org", "m4@example.org",
                                                    "m6@example.org"}));
}

// A mail through a pipe is kept in the temporary directory while it is
// read: with no room there, the mail waits, the line names the directory,
// and nothing is left there or in the netmail directory.
TEST_F(ReceiveFault, FullTemporaryDirectoryMakesTheMailWait) {
  board::make_dir(dir_ / "spool");
  const SmallDisk disk(dir_ / "spool");
  if (!disk.mounted) GTEST_SKIP() << disk.why_not;
  test::Child c{dir_.path};
  c.args = {"-c", "cat mail | \"$0\" sysop@bbs.example", kReceive};
  c.env = {"TMPDIR=" + dir_ / "spool"};
  put_mail(mail(big_body(150000)));
  test::Outcome o = test::run_program("/bin/sh", c);
  EXPECT_EQ(o.status, 75) << o.err;
  EXPECT_EQ(o.err, "ptk-receive: cannot keep the mail in " + dir_ / "spool" +
                       ": cannot write the temporary file: No space left on device\n");
  EXPECT_EQ(netmail(), std::vector<std::string>{});
  EXPECT_EQ(test::names_in(dir_ / "spool"), std::vector<std::string>{});

  put_mail(mail(big_body(20000)));
  o = test::run_program("/bin/sh", c);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(whole_message(test::slurp(dir_ / "NETMAIL/1.MSG"), "THE END"));
}

// Standard error that cannot be written (a full log) changes no status of
// ptk-receive: the mail server reads the status, a mail delivered with a
// note is delivered (status 0, never a bounce), and one that waits waits
// (75, not the 74 that ptk-send gives its own lines: that would bounce it).
TEST_F(ReceiveFault, LinesThatCannotBeWrittenChangeNoStatus) {
  struct Case {
    const char* what;
    bool config;  // PTK.CFG there
    int status;
    std::size_t messages;  // in the netmail directory after it: the rows run in turn
  };
  for (const Case& c : {Case{"delivered, with a note of a recipient nobody is", true, 0, 1},
                        Case{"waiting, for a PTK.CFG that is not there", false, 75, 1}}) {
    SCOPED_TRACE(c.what);
    if (!c.config) ::unlink((dir_ / "PTK.CFG").c_str());
    test::Child run = child({"nobody.here@bbs.example"});
    run.args.insert(run.args.begin(), {"-c", "exec \"$0\" \"$@\" 2>/dev/full", kReceive});
    const test::Outcome o = test::run_program("/bin/sh", run);
    EXPECT_EQ(o.status, c.status) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(netmail().size(), c.messages);
  }
}

// A message larger than the file size the program may write (the limit
// its mail server runs it under) waits in the server's queue, said to be
// the limit, until the sysop raises it or lowers --max-text; nothing is
// left.  A smaller mail under the same limit is delivered.
// Without failed writes made to fail, a file-size limit or a full disk
// could end a delivery half done: ptk-receive ends before it touches the
// board, and the mail waits.
TEST_F(ReceiveFault, WritesThatCannotBeMadeToFailMakeTheMailWait) {
  test::Child c = child();
  c.env = test::refusing_signal(FAIL_SIGNAL_LIBRARY, SIGPIPE);
  const test::Outcome o = receive(c);
  EXPECT_EQ(o.status, 75);
  EXPECT_EQ(o.err, "ptk-receive: cannot make failed writes fail rather than end the program (SIGPIPE: Invalid "
                   "argument): nothing was done\n");
  EXPECT_EQ(netmail(), std::vector<std::string>{});
}

TEST_F(ReceiveFault, FileSizeLimitMakesTheMailWaitAndLeavesNothing) {
  test::Child c = child();
  c.file_size_limit = 8192;
  put_mail(mail(big_body(20000)));
  test::Outcome o = receive(c);
  EXPECT_EQ(o.status, 75) << o.err;
  EXPECT_NE(o.err.find("File too large"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("--max-text"), std::string::npos) << o.err;
  EXPECT_EQ(netmail(), std::vector<std::string>{});

  put_mail(mail(big_body(5000)));
  o = receive(c);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(netmail(), std::vector<std::string>{"1.MSG"});
  EXPECT_TRUE(whole_message(test::slurp(dir_ / "NETMAIL/1.MSG"), "THE END"));
}

// A netmail directory the user may not write in, or may not list (which
// must never be taken for an empty one, numbering the message into a gap
// below the highest): the mail waits, and the messages there are left.
TEST_F(ReceiveFault, NetmailDirectoryTheUserMayNotWriteInOrList) {
  if (!test::permissions_count()) GTEST_SKIP() << "cannot drop root here";
  put_message("2.MSG");
  put_message("5.MSG");
  test::open_to_all(dir_.path);
  for (const mode_t mode : {0555, 0333}) {
    ::chmod((dir_ / "NETMAIL").c_str(), mode);
    test::Child c = child();
    c.as_nobody = true;
    const test::Outcome o = receive(c);
    EXPECT_EQ(o.status, 75) << std::oct << mode << ": " << o.err;
    EXPECT_NE(o.err.find("Permission denied"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("NETMAIL\\ (" + dir_ / "NETMAIL)"), std::string::npos) << o.err;
    ::chmod((dir_ / "NETMAIL").c_str(), 0777);
    EXPECT_EQ(netmail(), (std::vector<std::string>{"2.MSG", "5.MSG"})) << std::oct << mode;
  }
}

// A board whose PTK.CFG the tosser refuses gets no message: it would never
// be tossed.  PTK itself refuses each of these boards, for the same reason.
// It is the board's trouble, not the mail's: the mail waits in the
// server's queue until the sysop has mended it, and the line says where
// the program looked.
TEST_F(ReceiveFault, BoardTheTosserRefuses) {
  struct Case {
    const char* what;
    std::string cfg;  // PTK.CFG, or "none"
    bool netmail_dir;  // whether NETMAIL exists (as a directory; else as a file when "file")
    bool netmail_file;
  } cases[] = {
      {"no PTK.CFG", "none", true, false},
      {"a netmail directory that is missing", board::cfg("NETMAIL\\", "DATA\\", "10", "B", "1024", "500"), false, false},
      {"a netmail directory that is a file", board::cfg("NETMAIL\\", "DATA\\", "10", "B", "1024", "500"), false, true},
      {"a netmail directory without its backslash", board::cfg("NETMAIL", "DATA\\", "10", "B", "1024", "500"), true, false},
      {"a search threshold of 1", board::cfg("NETMAIL\\", "DATA\\", "1", "B", "1024", "500"), true, false},
      {"a drive nothing maps", board::cfg("Q:\\NETMAIL\\", "DATA\\", "10", "B", "1024", "500"), true, false},
  };
  for (const Case& k : cases) {
    std::filesystem::remove_all(dir_ / "NETMAIL");
    ::unlink((dir_ / "PTK.CFG").c_str());
    if (k.netmail_dir) board::make_dir(dir_ / "NETMAIL");
    if (k.netmail_file) test::spit(dir_ / "NETMAIL", "");
    if (k.cfg != "none") test::spit(dir_ / "PTK.CFG", k.cfg);

    const test::Outcome o = receive();
    EXPECT_EQ(o.status, 75) << k.what << ": " << o.err;
    if (k.netmail_dir) {
      EXPECT_EQ(netmail(), std::vector<std::string>{}) << k.what;
    }
    if (k.netmail_file) {
      EXPECT_EQ(test::slurp(dir_ / "NETMAIL"), "") << k.what;
    }

    const test::Outcome ptk = test::run_ptk({dir_.path});
    EXPECT_EQ(ptk.status, 1) << k.what << ": " << show(ptk.out);
    // The same reason, in the tosser's words.
    const std::string prefix = "ptk-receive: PTK.CFG in " + dir_.path + ": ";
    if (o.err.starts_with(prefix)) {
      const std::string why = o.err.substr(prefix.size(), o.err.size() - prefix.size() - 1);
      EXPECT_NE(ptk.out.find(why + "!"), std::string::npos) << k.what << ": " << show(ptk.out) << " vs " << why;
    } else {
      EXPECT_EQ(o.err, "ptk-receive: cannot read PTK.CFG in " + dir_.path + ": No such file or directory\n")
          << k.what;
      EXPECT_NE(ptk.out.find("You must have PTK.CFG"), std::string::npos) << k.what << ": " << show(ptk.out);
    }
  }
}

// Without a readable USER.LST nobody can be looked up, and the tosser
// itself leaves its messages waiting then: the mail waits too, in the
// server's queue, until the board's user list is back.  A user number is
// no different: it is a user only when the list holds them.
TEST_F(ReceiveFault, UserListThatCannotBeReadMakesTheMailWait) {
  const std::string list = dir_ / "DATA/USER.LST";
  const std::string users = test::slurp(list);
  enum class Trouble { missing, directory, unreadable };
  for (const Trouble t : {Trouble::missing, Trouble::directory, Trouble::unreadable}) {
    if (t == Trouble::unreadable && !test::permissions_count()) continue;
    for (const std::string recipient : {"sysop@bbs.example", "2@bbs.example"}) {
      ::unlink(list.c_str());
      if (t == Trouble::directory) board::make_dir(list);
      if (t == Trouble::unreadable) {
        test::spit(list, users);
        test::open_to_all(dir_.path);
        ::chmod(list.c_str(), 0);
      }
      test::Child c = child();
      c.args = {recipient};
      c.as_nobody = t == Trouble::unreadable;
      const test::Outcome o = receive(c);
      EXPECT_EQ(o.status, 75) << recipient << ": " << o.err;
      EXPECT_TRUE(o.err.starts_with("ptk-receive: cannot read USER.LST in DATA\\ (" + dir_ / "DATA): "))
          << recipient << ": " << o.err;
      EXPECT_EQ(netmail(), std::vector<std::string>{});
      ::rmdir(list.c_str());
    }
  }
  ::unlink(list.c_str());
  test::spit(list, users);
  EXPECT_EQ(receive().status, 0);
  EXPECT_EQ(netmail(), std::vector<std::string>{"1.MSG"});
}

}  // namespace
