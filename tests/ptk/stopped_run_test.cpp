// SPDX-License-Identifier: Apache-2.0
// What the next run finds of a run killed after it wrote the record of
// 5.MSG and before it deleted the message: the note it left in INTENT.PTK,
// the message and INTERNET.DAT, each as it was left or as the board, the
// mailer or the disk changed it since.  Only when all three still agree is
// the message deleted without a second delivery; in every other case it is
// delivered as usual.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/file_identity.h"
#include "ptk/blake2b.h"
#include "ptk/intent_note.h"
#include "tests/ptk/board_fixture.h"

namespace {

using test::show;

const std::string kBody5 = board::gateway_text({"Hello from five"});
const std::string kBody6 = board::gateway_text({"And six"});
const std::string kLevel1 = "\r\n\rDebugging information activated.  Level 1\r\n\r";
const std::string kDeleted = "\r\n\rNETMAIL 5.MSG was delivered by a run that was stopped: deleted now.\r\n\r";

class StoppedRun : public test::Board {
 protected:
  void SetUp() override {
    test::Board::SetUp();
    config("8");
    earlier_ = test::delivery(7, "Other", board::gateway_text({"earlier"}));
    rec5_ = test::delivery(12, "Gateway", kBody5);
    rec6_ = test::delivery(13, "Gateway", kBody6);
  }

  // The board as a run killed right after the write of 5.MSG's record left
  // it: an earlier record, then 5.MSG's; 5.MSG still there, and 6.MSG
  // waiting; the note naming 5.MSG in `netmail`.
  void stopped_after_write(const std::string& netmail = "NETMAIL") {
    msg(5, "12", "Gateway", kBody5);
    msg(6, "13", "Gateway", kBody6);
    if (netmail != "NETMAIL") {
      board::make_dir(dir_ / netmail);
      test::spit(dir_ / (netmail + "/5.MSG"), test::slurp(dir_ / "NETMAIL/5.MSG"));
    }
    test::spit(dir_ / "DATA/INTERNET.DAT", earlier_ + rec5_);
    note(netmail, earlier_.size(), rec5_);
  }
  // Adds to INTENT.PTK the note of message 5 of `netmail` with `rec` at `offset`.
  void note(const std::string& netmail, std::uint64_t offset, const std::string& rec) {
    dos::forget_listings();
    const dos::Result<dos::Identity> dir = dos::identity_of((dir_ / netmail).c_str());
    const dos::Result<dos::Identity> file = dos::identity_of((dir_ / (netmail + "/5.MSG")).c_str());
    ASSERT_TRUE(dir && file);
    const ptk::Intent i{5, *file, offset, rec.size(), ptk::blake2b(rec)};
    const std::string path = dir_ / "DATA/INTENT.PTK";
    test::spit(path, (test::exists(path) ? test::slurp(path) : "") + ptk::encode_note({*dir, i}));
  }
  // What the scan of a run at level 1 prints when it delivers the messages
  // `exported`.
  static std::string scan(const std::set<int>& exported) {
    std::string out;
    for (int x = 1; x < 8; ++x) out += "." + (exported.contains(x) ? test::exporting(x, x + 7) : "");
    return out;
  }

  std::string earlier_, rec5_, rec6_;
};

TEST_F(StoppedRun, NextRun_TableOfWhatItFinds) {
  struct Row {
    const char* what;
    std::function<void()> change;  // after the kill, before the next run
    bool deleted;                  // 5.MSG deleted as delivered, not delivered again
    std::set<int> exported;        // the messages the scan delivers
    std::string dat;               // INTERNET.DAT after the next run
  };
  const std::string once = earlier_ + rec5_ + rec6_, again = earlier_ + rec5_ + rec5_ + rec6_;
  const std::string message = dir_ / "NETMAIL/5.MSG", dat = dir_ / "DATA/INTERNET.DAT";
  const std::string notes = dir_ / "DATA/INTENT.PTK";
  std::string other = rec5_;
  other[other.find("five")] = 'F';
  const std::vector<Row> rows = {
      {"the message and the bytes as noted", [] {}, true, {6}, once},
      {"the message gone", [&] { ::unlink(message.c_str()); }, false, {6}, once},
      {"the message replaced by another file of the same name, size and bytes",
       [&] {
         test::spit(message + ".new", test::slurp(message));
         ASSERT_EQ(::rename((message + ".new").c_str(), message.c_str()), 0);
       },
       false, {5, 6}, again},
      {"the message's time changed, its bytes the same",
       [&] {
         const timespec later[2] = {{0, UTIME_OMIT}, {1, 0}};
         ASSERT_EQ(::utimensat(AT_FDCWD, message.c_str(), later, 0), 0);
       },
       false, {5, 6}, again},
      {"INTERNET.DAT read and emptied by the board", [&] { test::spit(dat, ""); }, false, {5, 6}, rec5_ + rec6_},
      {"INTERNET.DAT rewritten shorter by the board", [&] { test::spit(dat, earlier_); }, false, {5, 6}, once},
      {"other bytes of the same length at the offset", [&] { test::spit(dat, earlier_ + other); }, false,
       {5, 6}, earlier_ + other + rec5_ + rec6_},
      {"a torn note (cut short)", [&] { ASSERT_EQ(::truncate(notes.c_str(), 100), 0); }, false, {5, 6}, again},
      {"a torn note (a byte changed)",
       [&] {
         std::string n = test::slurp(notes);
         n[64] ^= 0x01;  // the record's offset, one byte further on
         test::spit(notes, n);
       },
       false, {5, 6}, again},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (const char* d : {"NETMAIL", "DATA"})
      for (const std::string& name : test::names_in(dir_ / d)) ::unlink((dir_ / d + "/" + name).c_str());
    stopped_after_write();
    row.change();

    const test::Outcome o = run({"/D"});
    EXPECT_EQ(show(o.out), show(kLevel1 + (row.deleted ? kDeleted : "") + scan(row.exported)));
    EXPECT_EQ(o.status, 0);
    EXPECT_TRUE(test::same_bytes(delivered(), row.dat));
    EXPECT_EQ(netmail(), std::vector<std::string>{});
    EXPECT_EQ(pending_notes(), 0);
    // And nothing more happens after.
    const test::Outcome next = run({"/D"});
    EXPECT_EQ(show(next.out), show(kLevel1 + scan({})));
    EXPECT_TRUE(test::same_bytes(delivered(), row.dat));
  }
}

// Two netmail directories toss into one data directory: the note of the
// other's stopped run is left for that one's next run.
TEST_F(StoppedRun, NextRun_LeavesTheNoteOfAnotherNetmailDirectory) {
  stopped_after_write("NETB");
  board::make_dir(dir_ / "B");
  test::spit(dir_ / "B/PTK.CFG", board::cfg("..\\NETB\\", "..\\DATA\\", "8", "Test BBS", "1024", "500"));

  const test::Outcome mine = run({"/D"});
  EXPECT_EQ(show(mine.out), show(kLevel1 + scan({5, 6})));
  EXPECT_TRUE(test::same_bytes(delivered(), earlier_ + rec5_ + rec5_ + rec6_));
  EXPECT_EQ(test::names_in(dir_ / "NETB"), std::vector<std::string>{"5.MSG"});
  EXPECT_EQ(pending_notes(), 1);

  const test::Outcome theirs = test::run_ptk({dir_ / "B", {"/D"}});
  EXPECT_EQ(show(theirs.out), show(kLevel1 + kDeleted + scan({})));
  EXPECT_TRUE(test::same_bytes(delivered(), earlier_ + rec5_ + rec5_ + rec6_));
  EXPECT_EQ(test::names_in(dir_ / "NETB"), std::vector<std::string>{});
  EXPECT_EQ(pending_notes(), 0);
}

TEST_F(StoppedRun, Check_TellsTheNoteAndChangesNothing) {
  stopped_after_write();
  const std::string notes = test::slurp(dir_ / "DATA/INTENT.PTK");
  const test::Outcome o = run({"--check"});
  EXPECT_NE(o.out.find("5.MSG: delivered by a run that was stopped; the next run deletes it"), std::string::npos)
      << o.out;
  EXPECT_EQ(o.out.find("5.MSG from"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("6.MSG from Gateway to 13: delivered to user 13"), std::string::npos) << o.out;
  EXPECT_TRUE(test::same_bytes(delivered(), earlier_ + rec5_));
  EXPECT_EQ(test::slurp(dir_ / "DATA/INTENT.PTK"), notes);
  EXPECT_EQ(netmail(), (std::vector<std::string>{"5.MSG", "6.MSG"}));
}

// A message a stopped run delivered that cannot be deleted now keeps its
// note, which a delivery would write over: the run ends before the scan,
// and the run after the sysop let it delete deletes it.
TEST_F(StoppedRun, NextRun_EndsWhenTheDeliveredMessageCannotBeDeleted) {
  stopped_after_write();
  permissions_matter();
  ASSERT_EQ(::chmod((dir_ / "NETMAIL").c_str(), 0555), 0);
  const test::Outcome o = run();
  EXPECT_EQ(show(o.out), show("\r\n\rNETMAIL 5.MSG was delivered by a run that was stopped, but could not be deleted "
                              "(Permission denied): left in place, not delivered again; this run ends.\r\n\r"));
  EXPECT_EQ(o.status, 1);
  EXPECT_TRUE(test::same_bytes(delivered(), earlier_ + rec5_));
  EXPECT_EQ(netmail(), (std::vector<std::string>{"5.MSG", "6.MSG"}));
  EXPECT_EQ(pending_notes(), 1);

  ASSERT_EQ(::chmod((dir_ / "NETMAIL").c_str(), 0777), 0);
  const test::Outcome next = run({"/D"});
  EXPECT_EQ(show(next.out), show(kLevel1 + kDeleted + scan({6})));
  EXPECT_TRUE(test::same_bytes(delivered(), earlier_ + rec5_ + rec6_));
  EXPECT_EQ(pending_notes(), 0);
}

// A note that cannot be written fails the delivery as a record that cannot
// be written does: nothing appended, the message left, the run ended, and
// the line after the error names INTENT.PTK, not INTERNET.DAT, with why.
TEST_F(StoppedRun, Delivery_FailsWhenTheNoteCannotBeWritten) {
  const struct {
    const char* what;
    bool as_nobody;
    std::function<void(const std::string& notes)> make;
    const char* reason;
  } rows[] = {
      {"a directory named INTENT.PTK", false, [](const std::string& notes) { board::make_dir(notes); },
       "Is a directory"},
      {"INTENT.PTK read-only", true,
       [](const std::string& notes) {
         test::spit(notes, "");
         ASSERT_EQ(::chmod(notes.c_str(), 0444), 0);
       },
       "Permission denied"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::filesystem::remove_all(dir_ / "DATA/INTENT.PTK");
    if (row.as_nobody) permissions_matter();
    msg(5, "12", "Gateway", kBody5);
    msg(6, "13", "Gateway", kBody6);
    row.make(dir_ / "DATA/INTENT.PTK");
    const test::Outcome o = run();
    EXPECT_EQ(show(o.out), show("\r\n\r\n\rError Writing INTERNET.DAT!!!\r\n\r\r\n\rINTENT.PTK: " + std::string(row.reason) +
                                "\r\n\r"));
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(delivered(), "");
    EXPECT_EQ(netmail(), (std::vector<std::string>{"5.MSG", "6.MSG"}));
  }
}

// A record taken back because its message could not be deleted leaves no
// note, so no later run takes the message for delivered.
TEST_F(StoppedRun, TakeBack_DropsTheNote) {
  permissions_matter();
  msg(5, "12", "Gateway", kBody5);
  ASSERT_EQ(::chmod((dir_ / "NETMAIL").c_str(), 0555), 0);
  const test::Outcome o = run();
  EXPECT_NE(o.out.find("its record was taken back"), std::string::npos) << show(o.out);
  EXPECT_EQ(delivered(), "");
  EXPECT_EQ(pending_notes(), 0);
  ASSERT_EQ(::chmod((dir_ / "NETMAIL").c_str(), 0777), 0);
  EXPECT_EQ(run().out, "");
  EXPECT_TRUE(test::same_bytes(delivered(), rec5_));
}

}  // namespace
