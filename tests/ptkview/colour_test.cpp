// SPDX-License-Identifier: Apache-2.0
// WWIV colour codes as terminal colours: on a terminal, or when asked for.
#include <gtest/gtest.h>

#include <string>

#include "tests/oracle/expected_record.h"
#include "tests/ptkview/view_run.h"
#include "tests/test_support.h"

namespace {

using oracle::expected_record;

// Checks which escape sequences ptkview writes for the colour codes in a record, and when it
// writes none. The tests build INTERNET.DAT with expected_record or by hand in the fixture's
// directory, run the viewer on it through a pipe or a terminal, and look for the sequences named
// below in its output.
const std::string kDashes(78, '-');
// These five stand for codes 0, 1, 2, 4 and 7, the ones the notice and signature use. Each starts
// with a reset, so a new colour also clears the blue background of code 4.
const std::string kNormal = "\x1b[0m";
const std::string kCyan = "\x1b[0;96m";
const std::string kYellow = "\x1b[0;93m";
const std::string kWhiteOnBlue = "\x1b[0;97;44m";
const std::string kBrightMagenta = "\x1b[0;95m";

class Colour : public ::testing::Test {
 protected:
  test::Outcome view(const std::string& dat, const std::vector<std::string>& args) {
    test::spit(dir_ / "INTERNET.DAT", dat);
    return view_test::view(dir_.path, args);
  }
  test::TempDir dir_;
};

TEST_F(Colour, WholeRecordInColour) {
  const test::Outcome o = view(expected_record(12, "Gateway", "Hi\r\r\nBye\r\r\n\r\n"), {"--colour=always"});
  // Colour is closed before each newline and opened again after it. That is why kCyan stands right
  // before kYellow: the notice's colour is resumed, and code 2 then replaces it at once. In the
  // same way code 7 meets a line end straight away, which gives kBrightMagenta and kNormal with
  // nothing between them. The length is 196 bytes for this sender with an empty text, plus 13 of
  // text.
  const std::string expected = "Record 1 at offset 0: user 12, 209 bytes\n" + kCyan + "Your mail from " +
                               kWhiteOnBlue + "Gateway" + kCyan + " has arrived via INTERNET." + kNormal + "\n" +
                               kCyan + kYellow + kDashes + kNormal + "Hi\nBye\n\n" + kBrightMagenta + kNormal +
                               "\n" + kBrightMagenta + "---Postwick mail tosser by the PTK developers" + kNormal +
                               "\n\nINTERNET.DAT: 1 record in 209 bytes, whole.\n";
  EXPECT_EQ(test::show(o.out), test::show(expected));
  EXPECT_EQ(o.status, 0);
}

// Each of the ten codes gives its own colour, the one a stock board shows.
TEST_F(Colour, EachCodeItsColour) {
  // The index is the digit of the code.
  const char* const sgr[10] = {"\x1b[0m",    "\x1b[0;96m", "\x1b[0;93m", "\x1b[0;35m", "\x1b[0;97;44m",
                               "\x1b[0;32m", "\x1b[0;91m", "\x1b[0;95m", "\x1b[0;34m", "\x1b[0;94m"};
  std::string text;
  // The marker follows its code directly, as in code 4 and then <4>, so the search below proves
  // that this colour applies to this marker.
  for (char d = '0'; d <= '9'; ++d) text += std::string("\x03") + d + "<" + d + ">";
  const test::Outcome o = view(expected_record(1, "x", text), {"--color=always"});
  for (int d = 0; d < 10; ++d)
    EXPECT_NE(o.out.find(sgr[d] + ("<" + std::to_string(d) + ">")), std::string::npos) << "colour " << d;
}

// A background colour stops at the line end and goes on on the next line;
// the record's own ESC bytes never reach the terminal.
TEST_F(Colour, LineEndsAndForeignEscapes) {
  const test::Outcome o = view(expected_record(1, "x", "\x03" "4blue\r\r\nnext \x1b[2J\r\r\n"), {"--colour=always"});
  EXPECT_NE(o.out.find(kWhiteOnBlue + "blue" + kNormal + "\n" + kWhiteOnBlue + "next ^[[2J" + kNormal + "\n"),
            std::string::npos)
      << test::show(o.out);
  // Looks for the whole foreign sequence, as the viewer's own colours put other ESC bytes in the
  // same output.
  EXPECT_EQ(o.out.find("\x1b[2J"), std::string::npos);
}

TEST_F(Colour, DamageStandsOutInColour) {
  // One user byte, two bytes of colour code and "cut" make the 6 bytes reported; with no NUL at
  // the end the record counts as damaged, hence status 2.
  const test::Outcome o = view(std::string("\x09") + "\x03" "1cut", {"--colour=always"});
  EXPECT_NE(o.out.find("\x1b[1;91mDAMAGED" + kNormal + ": no terminating NUL"), std::string::npos);
  EXPECT_NE(o.out.find("1 record in 6 bytes, \x1b[1;91m1 damaged" + kNormal + ".\n"), std::string::npos);
  EXPECT_EQ(o.status, 2);
}

// Without a choice, colours go to a terminal and nowhere else.
TEST_F(Colour, OnATerminalUnlessTold) {
  test::spit(dir_ / "INTERNET.DAT", expected_record(12, "Gateway", "Hi\r\r\n"));
  const test::Outcome tty = view_test::view_on_terminal(dir_.path, {});
  EXPECT_EQ(tty.status, 0);
  EXPECT_NE(tty.out.find(kCyan + "Your mail from " + kWhiteOnBlue + "Gateway"), std::string::npos)
      << test::show(tty.out);

  struct Plain {
    std::vector<std::string> args, env;
  };
  // Either the option or NO_COLOR=1 is enough by itself to turn colours off on a terminal.
  for (const Plain& p : {Plain{{"--colour=never"}, {}}, Plain{{}, {"NO_COLOR=1"}}}) {
    const test::Outcome o = view_test::view_on_terminal(dir_.path, p.args, p.env);
    EXPECT_EQ(o.status, 0);
    EXPECT_NE(o.out.find("Your mail from Gateway has arrived"), std::string::npos) << test::show(o.out);
    EXPECT_EQ(o.out.find('\x1b'), std::string::npos) << test::show(o.out);
  }
  const test::Outcome piped = view_test::view(dir_.path, {});
  EXPECT_NE(piped.out.find("Your mail from Gateway has arrived"), std::string::npos);
  EXPECT_EQ(piped.out.find('\x1b'), std::string::npos);
}

}  // namespace
