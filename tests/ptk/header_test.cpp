// SPDX-License-Identifier: Apache-2.0
// Reading the 190-byte header of a stored message, short files included.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/dos_file.h"
#include "ptk/msg_header.h"
#include "tests/test_support.h"
#include "tools/board_maker.h"

namespace {

class GetHeaderTest : public ::testing::Test {
 protected:
  // Reads the header of a message file holding `bytes`.
  // The message stays open in `in_`, where the header left it.
  ptk::msgheader read(const std::string& bytes) {
    test::spit(dir_ / "1.MSG", bytes);
    dos::Result<dos::File> in = dos::open_read((dir_ / "1.MSG").c_str(), dos::Mode::binary);
    EXPECT_TRUE(in);
    in_.emplace(std::move(*in));
    const ptk::msgheader h = ptk::getHeader(*in_);
    EXPECT_TRUE(in_->status());
    return h;
  }
  std::string text(const std::uint8_t* field, std::size_t width) {
    char t[80];
    ptk::field_text(t, field, width);
    return t;
  }
  test::TempDir dir_;
  std::optional<dos::File> in_;
};

TEST_F(GetHeaderTest, TextFieldsAndWhereTheBodyStarts) {
  std::string m = board::message("Gateway", "john.smith", "Hello", "22 Dec 26  18:00:00", "");
  m += "rest of the text";
  const ptk::msgheader h = read(m);
  EXPECT_EQ(text(h.fromUser, 36), "Gateway");
  EXPECT_EQ(text(h.toUser, 36), "john.smith");
  EXPECT_EQ(text(h.subject, 72), "Hello");
  EXPECT_EQ(text(h.dateTime, 20), "22 Dec 26  18:00:00");
  EXPECT_EQ(in_->get_byte(), 'r');  // the body starts at byte 190
}

TEST_F(GetHeaderTest, FieldWithoutNulStopsAtItsWidth) {
  std::string m(190, '\0');
  m.replace(36, 36, std::string(36, 'T'));
  m.replace(72, 3, "SUB");
  m[40] = 'T';
  const ptk::msgheader h = read(m);
  EXPECT_EQ(text(h.toUser, 36), std::string(36, 'T'));  // nothing of the subject
  EXPECT_EQ(text(h.fromUser, 36), "");
  m.replace(36, 5, std::string("ab\0cd", 5));  // bytes behind the NUL count for nothing
  EXPECT_EQ(text(read(m).toUser, 36), "ab");
}

TEST_F(GetHeaderTest, ShortFilesReadAs0xFF) {
  const std::string m = board::message("From", "To", "Subject", "Date", "").substr(0, 100);
  const ptk::msgheader h = read(m);
  EXPECT_EQ(text(h.fromUser, 36), "From");
  EXPECT_EQ(text(h.toUser, 36), "To");
  for (int i = 28; i < 72; ++i) EXPECT_EQ(h.subject[i], 0xFF) << i;  // 28 of its bytes are there
  EXPECT_EQ(text(h.dateTime, 20), std::string(20, '\xFF'));

  const ptk::msgheader empty = read("");
  EXPECT_EQ(text(empty.fromUser, 36), std::string(36, '\xFF'));
  EXPECT_EQ(text(empty.toUser, 36), std::string(36, '\xFF'));
}

}  // namespace
