// SPDX-License-Identifier: Apache-2.0
// Code page 437 as UTF-8 by the host's own table: the same characters on
// Linux (iconv) and on Windows (the system's code page), each byte one.
#include <string>

#include <gtest/gtest.h>

#include "platform/charset.h"

namespace {

TEST(Cp437Utf8, EachByteIsItsCharacter) {
  const dos::Cp437Utf8& table = dos::cp437_utf8();
  ASSERT_TRUE(table.status()) << table.status().reason();
  const struct {
    unsigned char byte;
    const char* utf8;
  } kCases[] = {
      {0x00, ""},  // the NUL, which the text below cannot hold
      {0x01, "\x01"}, {0x1B, "\x1b"}, {0x41, "A"}, {0x7E, "~"}, {0x7F, "\x7f"},
      {0x80, "\u00c7"}, {0x81, "\u00fc"}, {0x9B, "\u00a2"}, {0x9E, "\u20a7"}, {0xA8, "\u00bf"},
      {0xB0, "\u2591"}, {0xB3, "\u2502"}, {0xC9, "\u2554"}, {0xDB, "\u2588"}, {0xE0, "\u03b1"},
      {0xE1, "\u00df"}, {0xE3, "\u03c0"}, {0xE6, "\u00b5"}, {0xEE, "\u03b5"}, {0xF8, "\u00b0"},
      {0xF9, "\u2219"}, {0xFA, "\u00b7"}, {0xFB, "\u221a"}, {0xFD, "\u00b2"}, {0xFE, "\u25a0"},
      {0xFF, "\u00a0"},
  };
  for (const auto& c : kCases) {
    std::string out = "<";
    table.append(out, c.byte);
    const std::string expected = c.byte == 0 ? std::string("<\0", 2) : std::string("<") + c.utf8;
    EXPECT_EQ(out, expected) << "byte " << static_cast<unsigned>(c.byte);
  }
}

// A text is its characters in order, whatever bytes it holds.
TEST(Cp437Utf8, TextIsEachCharacterInTurn) {
  const dos::Cp437Utf8& table = dos::cp437_utf8();
  ASSERT_TRUE(table.status()) << table.status().reason();
  EXPECT_EQ(table.text(""), "");
  EXPECT_EQ(table.text("Gr\x81\xe1" "e \xc9\xcd\xbb\r\n"), "Gr\u00fc\u00dfe \u2554\u2550\u2557\r\n");
  std::string every;
  for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
  std::string one_by_one;
  for (int b = 0; b < 256; ++b) table.append(one_by_one, static_cast<unsigned char>(b));
  EXPECT_EQ(table.text(every), one_by_one);
  EXPECT_EQ(one_by_one.substr(0, 128), every.substr(0, 128));
  const dos::Result<std::string> whole = dos::cp437_to_utf8(every);
  ASSERT_TRUE(whole) << whole.status().reason();
  EXPECT_EQ(*whole, one_by_one);
}

}  // namespace
