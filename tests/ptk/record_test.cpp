// SPDX-License-Identifier: Apache-2.0
// The delivery record: its exact bytes, and the conversion of the text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/dos_file.h"
#include "ptk/msg_header.h"
#include "ptk/put_record.h"
#include "tests/oracle/expected_record.h"
#include "tests/test_support.h"
#include "tools/board_maker.h"

namespace {

const std::string kNotice = " by the PTK developers";

class RecordTest : public ::testing::Test {
 protected:
  // The record that a message file of `file` bytes gives for `unum`.
  std::string record(const std::string& file, std::int16_t unum) {
    test::spit(dir_ / "1.MSG", file);
    dos::Result<dos::File> in = dos::open_read((dir_ / "1.MSG").c_str(), dos::Mode::binary);
    EXPECT_TRUE(in);
    const ptk::msgheader header = ptk::getHeader(*in);
    char from[ptk::kFromUserLen + 1];
    ptk::field_text(from, header.fromUser, ptk::kFromUserLen);
    dos::Result<std::string> rec = ptk::compose_record(*in, unum, from);
    EXPECT_TRUE(rec);
    return rec ? *rec : std::string();
  }
  // A message from `from` whose text from byte 218 on is `body`.
  static std::string msg(const std::string& from, const std::string& body) {
    return board::message(from, "x", "s", "d", std::string(28, 'k') + body);
  }
  test::TempDir dir_;
};

TEST_F(RecordTest, WorkedExample) {
  const std::string rec = record(msg("Gateway", test::hex("48 69 0D 42 79 65 0D 00")), 12);
  const std::size_t n = kNotice.size();
  ASSERT_EQ(rec.size(), 187 + n);
  const std::string expected = test::hex("0C 03 31") + "Your mail from " + test::hex("03 34") + "Gateway" +
                               test::hex("03 31") + " has arrived via INTERNET." + test::hex("0D 0A 0D 03 32") +
                               std::string(78, '-') + test::hex("03 30 48 69 0D 0D 0A 42 79 65 0D 0D 0A 0D 0A 03 37") +
                               test::hex("0D 0A 0D") + "---Postwick mail tosser" + kNotice + test::hex("03 30 0D 0A 0D 00");
  EXPECT_EQ(test::show(rec), test::show(expected));
  EXPECT_EQ(rec.substr(181, n), kNotice);
  EXPECT_EQ(rec.find('\0'), rec.size() - 1);  // one NUL, at the end
}

TEST_F(RecordTest, TextConversionTable) {
  struct Case {
    std::string body;
    std::string copied;
  } cases[] = {
      {test::hex("00"), test::hex("0D 0A")},
      {test::hex("01"), test::hex("0D 0A")},
      {test::hex("0D"), test::hex("0D 0D 0A")},
      {test::hex("0A"), test::hex("0D 0A")},
      {test::hex("02 09 0B 0C 0E 1A 7F 8D 03 FF"), test::hex("02 09 0B 0C 0E 1A 7F 8D 03 FF")},
      {std::string("Hi\r\x01PID: x\rBye\0after\0", 21), std::string("Hi\r\r\n\r\nPID: x\r\r\nBye\r\nafter\r\n")},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(test::show(record(msg("G", c.body), 5)), test::show(oracle::expected_record(5, "G", c.copied)))
        << test::show(c.body);
    EXPECT_EQ(oracle::converted_text(c.body), c.copied) << "the oracle, for " << test::show(c.body);
  }
}

TEST_F(RecordTest, UserByteIsUntranslatedAndSenderMayBeEmptyOrHoldLf) {
  for (int user : {1, 10, 13, 26, 255}) {
    const std::string rec = record(msg("G", "x"), static_cast<std::int16_t>(user));
    EXPECT_EQ(static_cast<unsigned char>(rec[0]), user);
    EXPECT_EQ(rec.substr(1, 2), "\x03" "1");
  }
  EXPECT_EQ(record(msg("", ""), 1), oracle::expected_record(1, "", ""));
  EXPECT_EQ(record(msg("a\nb", ""), 1), oracle::expected_record(1, "a\nb", ""));
}

TEST_F(RecordTest, ShortMessagesGiveAnEmptyText) {
  for (std::size_t size : {190u, 200u, 218u}) {
    const std::string file = msg("F", "").substr(0, size);
    EXPECT_EQ(record(file, 7), oracle::expected_record(7, "F", "")) << size;  // separator, then the signature
  }
  EXPECT_EQ(record(msg("F", "").substr(0, 218) + "!", 7), oracle::expected_record(7, "F", "!"));
}

}  // namespace
