// Reading the 190-byte header of a stored message, short files included.
#include <gtest/gtest.h>

#include <string>

#include "platform/dos_file.h"
#include "ptk/msg_header.h"
#include "ptk/run_state.h"
#include "tests/test_support.h"
#include "tools/board_maker.h"

namespace {

class GetHeaderTest : public ::testing::Test {
 protected:
  // Reads the header of a message file holding `bytes`.
  const ptk::msgheader& read(const std::string& bytes) {
    test::spit(dir_ / "1.MSG", bytes);
    r_.in = dos::open_read((dir_ / "1.MSG").c_str(), dos::Mode::binary);
    EXPECT_NE(r_.in, nullptr);
    ptk::getHeader(r_);
    return r_.header;
  }
  std::string text(const std::uint8_t* field, std::size_t width) {
    char t[80];
    ptk::field_text(t, field, width);
    return t;
  }
  test::TempDir dir_;
  ptk::Run r_;
};

TEST_F(GetHeaderTest, FieldsAndLittleEndianWords) {
  std::string m = board::message("Gateway", "john.smith", "Hello", "22 Dec 26  18:00:00", "");
  const std::string words = test::hex("01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E");
  m.replace(164, words.size(), words);
  m += "rest of the text";
  const ptk::msgheader& h = read(m);
  EXPECT_EQ(text(h.fromUser, 36), "Gateway");
  EXPECT_EQ(text(h.toUser, 36), "john.smith");
  EXPECT_EQ(text(h.subject, 72), "Hello");
  EXPECT_EQ(text(h.dateTime, 20), "22 Dec 26  18:00:00");
  EXPECT_EQ(h.timesRead, 0x0201);
  EXPECT_EQ(h.destNode, 0x0403);
  EXPECT_EQ(h.originNode, 0x0605);
  EXPECT_EQ(h.cost, 0x0807);
  EXPECT_EQ(h.originNet, 0x0A09);
  EXPECT_EQ(h.destNet, 0x0C0B);
  EXPECT_EQ(h.replyTo, 0x0E0D);  // the word at 176, not FTS-0001's replyTo
  EXPECT_EQ(dos::get_byte(*r_.in), 'r');  // the body starts at byte 190
}

TEST_F(GetHeaderTest, FieldWithoutNulStopsAtItsWidth) {
  std::string m(190, '\0');
  m.replace(36, 36, std::string(36, 'T'));
  m.replace(72, 3, "SUB");
  m[40] = 'T';
  const ptk::msgheader& h = read(m);
  EXPECT_EQ(text(h.toUser, 36), std::string(36, 'T'));  // nothing of the subject
  EXPECT_EQ(text(h.fromUser, 36), "");
  m.replace(36, 5, std::string("ab\0cd", 5));  // bytes behind the NUL count for nothing
  EXPECT_EQ(text(read(m).toUser, 36), "ab");
}

TEST_F(GetHeaderTest, ShortFilesReadAs0xFF) {
  const std::string m = board::message("From", "To", "Subject", "Date", "").substr(0, 100);
  const ptk::msgheader& h = read(m);
  EXPECT_EQ(text(h.fromUser, 36), "From");
  EXPECT_EQ(text(h.toUser, 36), "To");
  for (int i = 28; i < 72; ++i) EXPECT_EQ(h.subject[i], 0xFF) << i;
  for (std::uint8_t b : h.dateTime) EXPECT_EQ(b, 0xFF);
  EXPECT_EQ(h.timesRead, 0xFFFF);
  EXPECT_EQ(h.replyTo, 0xFFFF);

  const ptk::msgheader& empty = read("");
  for (std::uint8_t b : empty.fromUser) EXPECT_EQ(b, 0xFF);
  EXPECT_EQ(text(empty.toUser, 36), std::string(36, '\xFF'));
  EXPECT_EQ(empty.destNet, 0xFFFF);

  // A word whose high byte is past the end reads as 0xFFFF as well.
  std::string odd = board::message("F", "T", "S", "D", "").substr(0, 165);
  EXPECT_EQ(read(odd).timesRead, 0xFFFF);
}

}  // namespace
