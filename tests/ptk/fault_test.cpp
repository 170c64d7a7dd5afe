// SPDX-License-Identifier: Apache-2.0
// Faults of the file system around a run, made to happen for real: nothing
// may be lost, nothing written half, and every failure must be told.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/ptk/board_fixture.h"

namespace {

using test::Board;
using test::show;

const std::string kOpenError = "\r\n\r\n\rError Creating/Opening INTERNET.DAT!!!\r\n\r"
                               "\r\n\rINTERNET.DAT: Permission denied\r\n\r";

class Faults : public Board {
 protected:
  void SetUp() override {
    Board::SetUp();
    users({{"SYSOP", "PAT"}, {"DARK STAR", "ROBIN"}});
    msg(1, "sysop");
    msg(2, "2");
  }
};

TEST_F(Faults, InternetDatReadOnlyOrInAReadOnlyDirectory) {
  permissions_matter();
  test::spit(dir_ / "DATA/INTERNET.DAT", "old");
  ::chmod((dir_ / "DATA/INTERNET.DAT").c_str(), 0444);
  test::Outcome o = run();
  EXPECT_EQ(show(o.out), show(kOpenError));
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(delivered(), "old");
  EXPECT_EQ(netmail(), (std::vector<std::string>{"1.MSG", "2.MSG"}));

  ::unlink((dir_ / "DATA/INTERNET.DAT").c_str());
  ::chmod((dir_ / "DATA").c_str(), 0555);
  o = run();
  EXPECT_EQ(show(o.out), show(kOpenError));
  EXPECT_EQ(o.status, 1);
  EXPECT_FALSE(test::exists(dir_ / "DATA/INTERNET.DAT"));
  EXPECT_EQ(netmail(), (std::vector<std::string>{"1.MSG", "2.MSG"}));
}

// A root run makes INTERNET.DAT the board's, not root's: it takes the owner
// and group of the data directory, so the board's user appends to it next.
TEST_F(Faults, RootRunGivesANewInternetDatToTheBoard) {
  if (::geteuid() != 0 || !test::permissions_count()) GTEST_SKIP() << "needs root, able to become nobody";
  test::open_to_all(dir_.path);
  ::chmod((dir_ / "DATA").c_str(), 0755);  // only its owner may write in it
  ASSERT_EQ(::chown((dir_ / "DATA").c_str(), 65534, 65534), 0);
  test::Outcome o = run();  // as root
  EXPECT_EQ(show(o.out), "");
  struct stat st;
  ASSERT_EQ(::stat((dir_ / "DATA/INTERNET.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);

  as_nobody_ = true;
  msg(3, "2");
  o = run();
  EXPECT_EQ(show(o.out), "");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(show(delivered()), show(test::delivery(1) + test::delivery(2) + test::delivery(2)));
}

// A message that cannot be deleted would be delivered again by every run:
// in a read-only netmail directory every record written is taken back
// instead, to where INTERNET.DAT ended before it (nothing, or the records
// already there), however many runs there are; each run tells why.
TEST_F(Faults, ReadOnlyNetmailDirectoryTakesItsRecordsBackEveryRun) {
  permissions_matter();
  msg(3, "nobody.here");  // not found: never written, never deleted
  msg(4, "robin");
  ASSERT_EQ(::chmod((dir_ / "NETMAIL").c_str(), 0555), 0);
  auto not_deleted = [](int n) {
    return "\r\n\rNETMAIL " + std::to_string(n) +
           ".MSG could not be deleted (Permission denied): its record was taken back and the message left in "
           "place.\r\n\r";
  };
  const std::vector<std::string> all = {"1.MSG", "2.MSG", "3.MSG", "4.MSG"};
  for (const std::string before : {"", "old"}) {
    if (!before.empty()) {
      test::spit(dir_ / "DATA/INTERNET.DAT", before);
      ::chmod((dir_ / "DATA/INTERNET.DAT").c_str(), 0666);
    }
    for (int i = 1; i <= 3; ++i) {
      SCOPED_TRACE("INTERNET.DAT \"" + before + "\" before, run " + std::to_string(i));
      const test::Outcome o = run();
      EXPECT_EQ(show(o.out), show(not_deleted(1) + not_deleted(2) + not_deleted(4)));
      EXPECT_EQ(o.status, 1);
      EXPECT_EQ(netmail(), all);
      EXPECT_EQ(show(delivered()), show(before));  // absent or empty at first
    }
  }
}

TEST_F(Faults, MessageWithoutReadPermissionIsReported) {
  permissions_matter();
  msg(3, "1");
  ::chmod((dir_ / "NETMAIL/2.MSG").c_str(), 0000);
  const test::Outcome o = run();
  EXPECT_EQ(show(o.out), show("\r\n\rNETMAIL 2.MSG could not be read (Permission denied): left in place.\r\n\r"));
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(netmail(), std::vector<std::string>{"2.MSG"});
  EXPECT_EQ(show(delivered()), show(test::delivery(1) + test::delivery(1)));
}

TEST_F(Faults, UserListProblems) {
  const std::string lst = board::user_lst({{"SYSOP", "PAT"}}, 1024);
  struct Case {
    const char* what;
    std::string bytes;  // USER.LST, or "dir" / "none" / "unreadable"
    std::string out;
  } cases[] = {
      {"missing", "none",
       "\r\n\rDATA\\USER.LST (WWIV User File) could NOT be found.\r\n\r\r\n\rUSER.LST: No such file or directory\r\n\r"},
      {"empty", "", ""},
      {"record 0 only", lst.substr(0, 1024), ""},
      {"ends inside user 1's userrec", lst.substr(0, 1024 + 51), ""},
      {"a directory", "dir", "\r\n\rDATA\\USER.LST (WWIV User File) could not be read (Is a directory).\r\n\r"},
      {"unreadable", "unreadable",
       "\r\n\rDATA\\USER.LST (WWIV User File) could NOT be found.\r\n\r\r\n\rUSER.LST: Permission denied\r\n\r"},
  };
  const bool perms = test::permissions_count();
  if (perms) {
    test::open_to_all(dir_.path);
    as_nobody_ = true;
  }
  for (const Case& c : cases) {
    ::unlink((dir_ / "DATA/USER.LST").c_str());
    ::rmdir((dir_ / "DATA/USER.LST").c_str());
    if (c.bytes == "dir") {
      board::make_dir(dir_ / "DATA/USER.LST");
    } else if (c.bytes == "unreadable") {
      if (!perms) continue;
      test::spit(dir_ / "DATA/USER.LST", lst);
      ::chmod((dir_ / "DATA/USER.LST").c_str(), 0000);
    } else if (c.bytes != "none") {
      test::spit(dir_ / "DATA/USER.LST", c.bytes);
      ::chmod((dir_ / "DATA/USER.LST").c_str(), 0666);
    }
    ::unlink((dir_ / "DATA/INTERNET.DAT").c_str());
    const test::Outcome o = run();
    EXPECT_EQ(show(o.out), show(c.out)) << c.what;
    EXPECT_EQ(o.status, c.out.empty() ? 0 : 1) << c.what;
    EXPECT_EQ(netmail(), std::vector<std::string>{"1.MSG"}) << c.what;  // the name waits; the number went
    EXPECT_EQ(show(delivered()), show(test::delivery(2))) << c.what;
    msg(2, "2");
  }
}

}  // namespace
