// SPDX-License-Identifier: Apache-2.0
// PTK.exe and the note of a record on its way: the next run deletes a
// message that a stopped run delivered, when the file is the same one by
// GetFileInformationByHandle and INTERNET.DAT holds the noted bytes; a
// message replaced by another file of the same bytes is delivered again;
// and a run that ends on its own leaves no note of a record on its way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/dos_path.h"
#include "platform/file_identity.h"
#include "ptk/blake2b.h"
#include "ptk/intent_note.h"
#include "tests/oracle/expected_record.h"
#include "tests/test_programs.h"
#include "tests/test_support.h"
#include "tests/windows/win_child.h"
#include "tools/board_maker.h"

namespace {

const std::string kBody = board::gateway_text({"Hello from five"});
const std::string kDeleted = "\r\n\rNETMAIL 5.MSG was delivered by a run that was stopped: deleted now.\r\n\r";

class WinStoppedRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::_putenv_s("PTK_DRIVE_C", dir_.path.c_str()), 0);
    dos::map_drive('C', "");
    board::make_dir(dir_ / "NETMAIL");
    board::make_dir(dir_ / "DATA");
    test::spit(dir_ / "PTK.CFG", board::cfg("C:\\NETMAIL\\", "C:\\DATA\\", "10", "Board", "1024", "500"));
    test::spit(dir_ / "NETMAIL/5.MSG", board::message("Gateway", "12", "Subj", "Date", kBody));
    earlier_ = oracle::expected_record(7, "Other", oracle::converted_text("earlier\r"));
    rec5_ = oracle::expected_record(12, "Gateway", oracle::converted_text(kBody.substr(28)));
    // As a run killed right after the write of 5.MSG's record left it.
    test::spit(dir_ / "DATA/INTERNET.DAT", earlier_ + rec5_);
    dos::forget_listings();
    const dos::Result<dos::Identity> dir = dos::identity_of("C:\\NETMAIL\\");
    const dos::Result<dos::Identity> file = dos::identity_of("C:\\NETMAIL\\5.MSG");
    ASSERT_TRUE(dir && file);
    test::spit(dir_ / "DATA/INTENT.PTK",
               ptk::encode_note({*dir, {5, *file, earlier_.size(), rec5_.size(), ptk::blake2b(rec5_)}}));
  }
  void TearDown() override { ASSERT_EQ(::_putenv_s("PTK_DRIVE_C", ""), 0); }
  wintest::Ran ptk() { return wintest::run(test::kPtk, {dir_.path, {"/D1"}, {"PTK_DRIVE_C=" + dir_.path}, {}}); }
  bool pending() {
    const std::string notes = test::slurp(dir_ / "DATA/INTENT.PTK");
    const auto note = ptk::decode_note(notes.data());
    return notes.size() >= ptk::kNoteSize && note && note->intent.message != 0;
  }

  test::TempDir dir_;
  std::string earlier_, rec5_;
};

TEST_F(WinStoppedRun, TheSameFileIsDeletedNotDeliveredAgain) {
  const wintest::Ran ran = ptk();
  EXPECT_EQ(ran.status, 0u) << test::show(ran.out);
  EXPECT_NE(ran.out.find(kDeleted), std::string::npos) << test::show(ran.out);
  EXPECT_EQ(ran.out.find("EXPORTING"), std::string::npos) << test::show(ran.out);
  EXPECT_FALSE(test::exists(dir_ / "NETMAIL/5.MSG"));
  EXPECT_TRUE(test::same_bytes(test::slurp(dir_ / "DATA/INTERNET.DAT"), earlier_ + rec5_));
  EXPECT_FALSE(pending());
}

TEST_F(WinStoppedRun, AnotherFileOfTheSameBytesIsDeliveredAgain) {
  test::spit(dir_ / "NETMAIL/5.new", test::slurp(dir_ / "NETMAIL/5.MSG"));
  std::filesystem::rename(dir_ / "NETMAIL/5.new", dir_ / "NETMAIL/5.MSG");
  const wintest::Ran ran = ptk();
  EXPECT_EQ(ran.status, 0u) << test::show(ran.out);
  EXPECT_EQ(ran.out.find(kDeleted), std::string::npos) << test::show(ran.out);
  EXPECT_NE(ran.out.find("EXPORTING NETMAIL 5.MSG to WWIV user number 12"), std::string::npos) << test::show(ran.out);
  EXPECT_FALSE(test::exists(dir_ / "NETMAIL/5.MSG"));
  EXPECT_TRUE(test::same_bytes(test::slurp(dir_ / "DATA/INTERNET.DAT"), earlier_ + rec5_ + rec5_));
  EXPECT_FALSE(pending());
}

}  // namespace
