// SPDX-License-Identifier: Apache-2.0
// What ptkview lists for INTERNET.DAT files of whole and damaged records.
#include <gtest/gtest.h>

#include <string>

#include "tests/oracle/expected_record.h"
#include "tests/ptkview/view_run.h"
#include "tests/test_support.h"

namespace {

using view_test::shown_signature;
using oracle::expected_record;
using view_test::shown_head;

// The record of a message from Gateway with the lines Hi and Bye, each
// ended by a CR, then the NUL that ends the text: 209 bytes on disk.
const std::string kHiBye = "Hi\r\r\nBye\r\r\n\r\n";
const std::string kShownHiBye = "Hi\nBye\n\n\n";

// Every byte from 0x80 to 0xFF in one line, and the characters Unicode's
// mapping of code page 437 (CP437.TXT) gives them, in UTF-8.
std::string high_half() {
  std::string s;
  for (int b = 0x80; b <= 0xFF; ++b) s += static_cast<char>(b);
  return s;
}
const std::string kHighRecord = expected_record(1, "x", high_half() + "\r\r\n");
const std::string kHighShown =
    "ÇüéâäàåçêëèïîìÄÅ"
    "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    "áíóúñÑªº¿⌐¬½¼¡«»"
    "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧"
    "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    "αßΓπΣσµτΦΘΩδ∞φε∩"
    "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ ";

struct Case {
  const char* name;
  std::string dat;      // INTERNET.DAT, byte for byte
  std::string listing;  // ptkview's whole standard output
  int status;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Listing : public ::testing::TestWithParam<Case> {};

TEST_P(Listing, ShowsEveryRecord) {
  const Case& c = GetParam();
  test::TempDir dir;
  test::spit(dir / "INTERNET.DAT", c.dat);
  const test::Outcome o = view_test::view(dir.path, {});
  EXPECT_EQ(test::show(o.out), test::show(c.listing));
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.status, c.status);
}

const std::string kPartial = std::string("\x07") + "\x03" "1Your mail from \x03" "4Cut";

INSTANTIATE_TEST_SUITE_P(
    Records, Listing,
    ::testing::Values(
        Case{"worked_example", expected_record(12, "Gateway", kHiBye),
             "Record 1 at offset 0: user 12, 209 bytes\n" + shown_head("Gateway") + kShownHiBye +
                 shown_signature() + "\nINTERNET.DAT: 1 record in 209 bytes, whole.\n",
             0},
        Case{"empty_file", "", "INTERNET.DAT: no records (0 bytes).\n", 0},
        // The user byte is taken by its place, whatever its value: LF, Ctrl-Z
        // and CR are users 10, 26 and 13.  An empty text puts the signature
        // right after the separator.
        Case{"user_bytes_by_position",
             expected_record(10, "a@b", kHiBye) + expected_record(26, "", "") + expected_record(13, "c", "x\r\r\n"),
             "Record 1 at offset 0: user 10, 205 bytes\n" + shown_head("a@b") + kShownHiBye + shown_signature() +
                 "\nRecord 2 at offset 205: user 26, 189 bytes\n" + shown_head("") + "\n" + shown_signature() +
                 "\nRecord 3 at offset 394: user 13, 194 bytes\n" + shown_head("c") + "x\n\n" + shown_signature() +
                 "\nINTERNET.DAT: 3 records in 588 bytes, all whole.\n",
             0},
        Case{"bytes_after_the_last_record", expected_record(12, "Gateway", kHiBye) + kPartial,
             "Record 1 at offset 0: user 12, 209 bytes\n" + shown_head("Gateway") + kShownHiBye +
                 shown_signature() +
                 "\nRecord 2 at offset 209: user 7, 23 bytes\n"
                 "DAMAGED: no terminating NUL: the file ends inside this record\n"
                 "Your mail from Cut\n"
                 "\nINTERNET.DAT: 2 records in 232 bytes, 1 damaged.\n",
             2},
        Case{"a_lone_byte_after_the_last_record", expected_record(12, "Gateway", "") + "\x0c",
             "Record 1 at offset 0: user 12, 196 bytes\n" + shown_head("Gateway") + "\n" + shown_signature() +
                 "\nRecord 2 at offset 196: user 12, 1 byte\n"
                 "DAMAGED: no terminating NUL: the file ends inside this record\n"
                 "DAMAGED: does not begin with the delivery notice (colour code 1)\n"
                 "\nINTERNET.DAT: 2 records in 197 bytes, 1 damaged.\n",
             2},
        Case{"no_signature", std::string("\x05") + "\x03" "1Hello" + std::string(1, '\0'),
             "Record 1 at offset 0: user 5, 9 bytes\n"
             "DAMAGED: does not end with the signature's colour code 0 and line end\n"
             "Hello\n"
             "\nINTERNET.DAT: 1 record in 9 bytes, 1 damaged.\n",
             2},
        Case{"user_zero", std::string(2, '\0') + expected_record(3, "z", ""),
             "Record 1 at offset 0: user 0, 2 bytes\n"
             "DAMAGED: user number 0, which is no user\n"
             "DAMAGED: does not begin with the delivery notice (colour code 1)\n"
             "DAMAGED: does not end with the signature's colour code 0 and line end\n"
             "\nRecord 2 at offset 2: user 3, 190 bytes\n" + shown_head("z") + "\n" + shown_signature() +
             "\nINTERNET.DAT: 2 records in 192 bytes, 1 damaged.\n",
             2},
        // Code page 437 comes out as UTF-8 (0x8D, FidoNet's soft CR, is an
        // i with a grave accent); control bytes in caret notation, never
        // raw; a lone LF ends a line, a lone CR is dropped.
        Case{"text_as_the_board_shows_it",
             expected_record(1, "\x8e" "ke",
                             "caf\x82 \xc9\xcd\xbb \x8d\r\r\n\tTab\x1b[31m\x07\x03x\x7f\r\r\none\ntwo\rthree\x03"),
             "Record 1 at offset 0: user 1, 235 bytes\n" + shown_head("\u00c4ke") +
                 "caf\u00e9 \u2554\u2550\u2557 \u00ec\n\tTab^[[31m^G^Cx^?\none\ntwothree^C\n" + shown_signature() +
                 "\nINTERNET.DAT: 1 record in 235 bytes, whole.\n",
             0},
        Case{"every_character_of_code_page_437", kHighRecord,
             "Record 1 at offset 0: user 1, " + std::to_string(kHighRecord.size()) + " bytes\n" + shown_head("x") +
                 kHighShown + "\n\n" + shown_signature() + "\nINTERNET.DAT: 1 record in " +
                 std::to_string(kHighRecord.size()) + " bytes, whole.\n",
             0}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// Thousands of records run across many reads of the file; none may be lost,
// split or merged where a read ends.
TEST(ListingLong, RecordsAcrossManyReads) {
  test::TempDir dir;
  std::string dat, expected;
  std::size_t offset = 0;
  for (int i = 1; i <= 1500; ++i) {
    // Senders of varying length move the record ends across the reads.
    const std::string sender(static_cast<std::size_t>(i % 37), 's');
    const std::string rec = expected_record(static_cast<unsigned char>(1 + i % 255), sender, kHiBye);
    dat += rec;
    expected += "Record " + std::to_string(i) + " at offset " + std::to_string(offset) + ": user " +
                std::to_string(1 + i % 255) + ", " + std::to_string(rec.size()) + " bytes\n" + shown_head(sender) +
                kShownHiBye + shown_signature() + "\n";
    offset += rec.size();
  }
  expected += "INTERNET.DAT: 1500 records in " + std::to_string(dat.size()) + " bytes, all whole.\n";
  ASSERT_GT(dat.size(), 4u * 65536u);
  test::spit(dir / "INTERNET.DAT", dat);
  const test::Outcome o = view_test::view(dir.path, {});
  EXPECT_EQ(o.status, 0);
  EXPECT_TRUE(test::same_bytes(o.out, expected));
}

// One record bigger than any read: its length and its text are whole.
TEST(ListingLong, OneRecordOfAMegabyte) {
  test::TempDir dir;
  std::string text, shown;
  for (int i = 0; i < 20000; ++i) {
    const std::string line = "line " + std::to_string(i) + " of a long message";
    text += line + "\r\r\n";
    shown += line + "\n";
  }
  const std::string rec = expected_record(200, "big", text);
  test::spit(dir / "INTERNET.DAT", rec);
  const test::Outcome o = view_test::view(dir.path, {});
  EXPECT_EQ(o.status, 0);
  EXPECT_TRUE(test::same_bytes(o.out, "Record 1 at offset 0: user 200, " + std::to_string(rec.size()) + " bytes\n" +
                                           shown_head("big") + shown + "\n" + shown_signature() +
                                           "\nINTERNET.DAT: 1 record in " + std::to_string(rec.size()) +
                                           " bytes, whole.\n"));
}

}  // namespace
