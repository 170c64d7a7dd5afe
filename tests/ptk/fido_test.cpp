// SPDX-License-Identifier: Apache-2.0
// --text=fido: netmail a FidoNet tosser wrote, its record byte for byte, the
// whole run beside the gateway's text, the command line and ptk --check's
// hint.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/charset.h"
#include "platform/dos_file.h"
#include "ptk/fido_text.h"
#include "ptk/msg_header.h"
#include "ptk/options.h"
#include "ptk/put_record.h"
#include "tests/oracle/expected_fido_text.h"
#include "tests/oracle/expected_record.h"
#include "tests/ptk/board_fixture.h"
#include "tests/test_support.h"
#include "tools/board_maker.h"

namespace {

using namespace std::string_literals;
using test::show;

// As crashwrite writes it: INTL, a MSGID of 27 bytes, the lines ended by CR.
const std::string kCrashwrite =
    "\x01" "INTL 2:292/854 1:105/42\r"
    "\x01" "MSGID: 2:2920/854 5f3a1b2c\r"
    "Hello John,\rHow are you?\r\r--- crashwrite\r"s + '\0';
// As ifmail writes it: the gateway's kludges, a From: line, LF line ends,
// ^AVia at the end.
const std::string kIfmail = std::string("\x01" "MSGID: <a1@example.org> 2d3e4f5a\n"
                                        "\x01" "REPLYADDR john@example.org\n"
                                        "\x01" "REPLYTO 2:292/854 UUCP\n"
                                        "\x01" "CHRS: LATIN-1 2\n"
                                        "From: john@example.org\n\nCaf\xe9 tonight?\n"
                                        "\x01" "Via ifmail 2:292/854, Thu Dec 24 2026\n") + '\0';

class FidoRecord : public ::testing::Test {
 protected:
  // The record that a message from `from` with `body` from byte 190 on
  // gives for user 5 in the fido mode.
  std::string record(const std::string& from, const std::string& body) {
    test::spit(dir_ / "1.MSG", board::message(from, "x", "s", "d", body));
    dos::Result<dos::File> in = dos::open_read((dir_ / "1.MSG").c_str(), dos::Mode::binary);
    EXPECT_TRUE(in);
    const ptk::msgheader header = ptk::getHeader(*in);
    char held[ptk::kFromUserLen + 1];
    ptk::field_text(held, header.fromUser, ptk::kFromUserLen);
    dos::Result<std::string> rec = ptk::compose_record(*in, 5, held, ptk::TextMode::fido);
    EXPECT_TRUE(rec);
    return rec ? *rec : std::string();
  }
  test::TempDir dir_;
};

TEST(FidoTextLength, TheCrashwriteMsgidIsTwentySevenBytes) {
  EXPECT_EQ(kCrashwrite.find('\r', 25) - 25, 27u);
  EXPECT_EQ(kIfmail.back(), '\0');
}

TEST_F(FidoRecord, TextsTable) {
  struct Case {
    const char* what;
    std::string from, body;
    std::string sender, text;  // as the record must carry them
  } cases[] = {
      {"crashwrite", "John", kCrashwrite, "John",
       "Hello John,\r\r\nHow are you?\r\r\n\r\r\n--- crashwrite\r\r\n"},
      {"ifmail, LATIN-1", "Jos\xe9", kIfmail, "Jos\x82", "From: john@example.org\r\r\n\r\r\nCaf\x82 tonight?\r\r\n"},
      {"CR LF line ends", "G", "\x01MSGID: 1:2/3 abcd\r\nLine one\r\nLine two\r\n", "G",
       "Line one\r\r\nLine two\r\r\n"},
      {"LF line ends", "G", "a\nb\n\nc\n", "G", "a\r\r\nb\r\r\n\r\r\nc\r\r\n"},
      {"CR, LF and CR LF each end one line", "G", "a\r\n\rb\n\r", "G", "a\r\r\n\r\r\nb\r\r\n"},
      {"no kludges: nothing of the text is lost", "G", "Dear sysop,\rthe first 28 bytes stay too.\r", "G",
       "Dear sysop,\r\r\nthe first 28 bytes stay too.\r\r\n"},
      {"SEEN-BY and PATH", "G", "Hi\rSEEN-BY: 292/854 855\r\x01PATH: 292/854\rSEEN-BYE\r SEEN-BY: x\rseen-by: y\r", "G",
       "Hi\r\r\nSEEN-BYE\r\r\n SEEN-BY: x\r\r\nseen-by: y\r\r\n"},
      {"trailing empty lines", "G", "Body\r\r\n\n\r\n", "G", "Body\r\r\n"},
      {"only empty lines and kludges", "G", "\r\n\x01" "PID: x\r\r", "G", ""},
      {"the last line without its end", "G", "one\rtwo", "G", "one\r\r\ntwo\r\r\n"},
      {"text after the first NUL", "G", "Before\rNUL\0After\r\0"s, "G",
       "Before\r\r\nNUL\r\r\n"},
      {"a NUL first", "G", "\0Hi\r"s, "G", ""},
      {"empty", "G", "", "G", ""},
      {"0x01 inside a line, and other control bytes", "G", "a\x01" "b\x1A\x7F\r", "G", "a\r\nb\x1A\x7F\r\r\n"},
      {"UTF-8: a letter CP437 has, the euro sign, one it lacks, bad bytes", "Ren\xc3\xa9",
       "\x01" "CHRS: UTF-8 4\rCaf\xc3\xa9 \xe2\x82\xac" "5 \xe2\x98\x83\rbad \xff\xc3\r", "Ren\x82",
       "Caf\x82 EUR5 ?\r\r\nbad ??\r\r\n"},
      {"UTF-8 cut off at the end", "G", "\x01" "CHRS: UTF-8 4\rx\xe2\x82", "G", "x??\r\r\n"},
      {"the CHRS name in any case and without the blank", "G", "\x01" "CHRS:latin-1 2\r\xe9\r", "G", "\x82\r\r\n"},
      {"CP850", "G", "\x01" "CHRS: CP850 2\r\x82\x9a\r", "G", "\x82\x9a\r\r\n"},
      {"CP437 and IBMPC change nothing", "\xe9", "\x01" "CHRS: IBMPC 2\r\x82\xe9\r", "\xe9", "\x82\xe9\r\r\n"},
      {"CP437", "G", "\x01" "CHRS: CP437 2\r\xe9\r", "G", "\xe9\r\r\n"},
      {"an unknown name changes nothing", "G", "\x01" "CHRS: KLINGON 2\r\xe9\r", "G", "\xe9\r\r\n"},
      {"the first CHRS counts", "G", "\x01" "CHRS: IBMPC 2\r\x01" "CHRS: LATIN-1 2\r\xe9\r", "G", "\xe9\r\r\n"},
      {"no CHRS: the sender as it is", "Ren\xc3\xa9", "Hi\r", "Ren\xc3\xa9", "Hi\r\r\n"},
      {"ASCII", "G", "\x01" "CHRS: ASCII 1\rna\xefve\r", "G", "na?ve\r\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(show(record(c.from, c.body)), show(oracle::expected_record(5, c.sender, c.text))) << c.what;
    EXPECT_EQ(show(ptk::fido_text(c.body).text), show(c.text)) << c.what;
    if (const std::optional<std::string> model = oracle::fido_text(c.body)) {
      EXPECT_EQ(show(*model), show(c.text)) << "the oracle, for " << c.what;
    }
  }
}

TEST(FidoCharset, FidoNamesAndTheHostsNames) {
  struct Case {
    const char* fido;
    const char* host;
  } cases[] = {
      {"LATIN-1", "ISO-8859-1"}, {"latin-1", "ISO-8859-1"}, {"LATIN-9", "ISO-8859-15"}, {"CP850", "CP850"},
      {"CP866", "CP866"},        {"CP1252", "CP1252"},      {"UTF-8", "UTF-8"},          {"+7_FIDO", "CP866"},
      {"CP437", ""},             {"IBMPC", ""},             {"KLINGON", ""},             {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ptk::charset_of(c.fido), c.host) << c.fido;
}

TEST(FidoCharset, ConversionByTheHost) {
  const dos::Result<std::string> latin = dos::to_cp437("Caf\xe9 \xa3" "5", "ISO-8859-1");
  ASSERT_TRUE(latin);
  EXPECT_EQ(show(*latin), show("Caf\x82 \x9c" "5"));
  const dos::Result<std::string> empty = dos::to_cp437("", "UTF-8");
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, "");
  // Longer than one buffer of the conversion, and every byte one '?'.
  const dos::Result<std::string> bad = dos::to_cp437(std::string(10000, '\xff'), "UTF-8");
  ASSERT_TRUE(bad);
  EXPECT_EQ(*bad, std::string(10000, '?'));
  EXPECT_FALSE(dos::to_cp437("x", "NO-SUCH-CHARACTER-SET"));
  // A set the host lacks leaves the text as it is.
  EXPECT_EQ(ptk::in_cp437("\xe9", "NO-SUCH-CHARACTER-SET"), "\xe9");
}

TEST(FidoOptions, TextModeFromTheCommandLine) {
  struct Case {
    std::vector<const char*> argv;
    ptk::TextMode text;
  } cases[] = {
      {{"PTK"}, ptk::TextMode::gateway},
      {{"PTK", "--text=fido"}, ptk::TextMode::fido},
      {{"PTK", "--text=gateway"}, ptk::TextMode::gateway},
      {{"PTK", "--text", "fido", "/D1"}, ptk::TextMode::fido},
      {{"PTK", "--text=fido", "--text=gateway"}, ptk::TextMode::gateway},
  };
  for (const Case& c : cases) {
    const ptk::Options o = ptk::read_options(static_cast<int>(c.argv.size()), c.argv.data());
    EXPECT_EQ(o.asked.what, cli::Asked::What::run) << c.argv.back();
    EXPECT_FALSE(o.check) << c.argv.back();
    EXPECT_EQ(o.text, c.text) << c.argv.back();
  }
}

using test::Board;

TEST_F(Board, FidoAndGatewayRunsOfOneMessage) {
  users({{"QUIET ONE", "JOHN SMITH"}});
  const std::string fido_record =
      oracle::expected_record(1, "John", "Hello John,\r\r\nHow are you?\r\r\n\r\r\n--- crashwrite\r\r\n");
  struct Case {
    std::vector<std::string> args;
    std::string record;
  } cases[] = {
      {{"--text=fido"}, fido_record},
      {{"--text", "fido"}, fido_record},
      // The gateway's way: from byte 218, into the MSGID, kludges and all.
      {{}, test::delivery(1, "John", kCrashwrite)},
      {{"--text=gateway"}, test::delivery(1, "John", kCrashwrite)},
  };
  for (const Case& c : cases) {
    test::spit(dir_ / "DATA/INTERNET.DAT", "");
    msg(1, "john smith", "John", kCrashwrite);
    const test::Outcome o = run(c.args);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(show(delivered()), show(c.record)) << (c.args.empty() ? "(none)" : c.args[0]);
    EXPECT_TRUE(netmail().empty());
  }
  // The gateway's copy starts inside the MSGID line.
  EXPECT_NE(test::delivery(1, "John", kCrashwrite).find("854 5f3a1b2c\r\r\nHello"), std::string::npos);
}

TEST_F(Board, WrongTextValueIsRefusedAndNothingHappens) {
  users({{"QUIET ONE", "JOHN SMITH"}});
  msg(1, "john smith", "John", kCrashwrite);
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--text=bogus"}, {"--text="}, {"--text=FIDO"}, {"--text"}, {"--text", "ifmail"}, {"--check", "--text=x"}}) {
    const test::Outcome o = run(args);
    EXPECT_EQ(o.status, 2) << args.back();
    EXPECT_EQ(o.out, "") << args.back();
    ASSERT_FALSE(o.err.empty()) << args.back();
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << show(o.err);
    EXPECT_EQ(o.err.rfind("ptk: ", 0), 0u) << show(o.err);
    EXPECT_NE(o.err.find("--text"), std::string::npos) << show(o.err);
    EXPECT_EQ(netmail(), std::vector<std::string>{"1.MSG"});
    EXPECT_FALSE(test::exists(dir_ / "DATA/INTERNET.DAT"));
  }
}

TEST_F(Board, CheckSaysOnceWhenAGatewayRunWouldShowKludges) {
  const std::string hint = "these look like a FidoNet tosser's netmail: run PTK with --text=fido\r\n";
  users({{"QUIET ONE", "JOHN SMITH"}});
  struct Case {
    std::vector<std::string> bodies;
    std::vector<std::string> args;
    int hints;
  } cases[] = {
      {{kCrashwrite, kIfmail, board::gateway_text({"Hi"})}, {"--check"}, 1},
      {{kCrashwrite, kIfmail}, {"--check", "--text=gateway"}, 1},
      {{kCrashwrite, kIfmail}, {"--check", "--text=fido"}, 0},
      {{kCrashwrite}, {"--check"}, 1},  // the skip cuts its MSGID line
      {{kIfmail}, {"--check"}, 1},      // kludges after the skip
      // A gateway's opening shows nothing: kludges padded with blanks, or
      // ptk-receive's PID line of 28 bytes.
      {{board::gateway_text({"Hi", "there"})}, {"--check"}, 0},
      {{"\x01" "PID: ptk-receive, Internet\rHi\r"s + '\0'}, {"--check"}, 0},
      {{std::string(28, 'k') + "Hi\r", "Plain text from the start\r"}, {"--check"}, 0},
      {{"\x01"}, {"--check"}, 0},
      // What a gateway run would deliver that a reader must not see.
      {{board::gateway_text({"Hi", "\x01" "PATH: 2:292/854"})}, {"--check"}, 1},
      {{board::gateway_text({"Hi", "SEEN-BY: 292/854"})}, {"--check"}, 1},
      {{board::gateway_text({"Hi", "PATH: 292/854"})}, {"--check"}, 1},
      {{"\x01" "MSGID: 2:292/854.12 5f3a1b2c\rHi\r"s + '\0'}, {"--check"}, 1},  // the skip leaves "c"
      {{"\x01" "MSGID: 2:292/854.1 5f3a1b2c\rHi\r"s + '\0'}, {"--check"}, 0},   // ... and here only its CR
  };
  for (const Case& c : cases) {
    for (const char* name : {"1.MSG", "2.MSG", "3.MSG"}) std::filesystem::remove(dir_ / (std::string("NETMAIL/") + name));
    for (std::size_t i = 0; i < c.bodies.size(); ++i)
      msg(static_cast<int>(i + 1), i == 0 ? "nobody here" : "john smith", "John", c.bodies[i]);
    const test::Outcome o = run(c.args);
    EXPECT_EQ(o.status, 0);
    int hints = 0;
    for (std::size_t at = o.out.find(hint); at != std::string::npos; at = o.out.find(hint, at + 1)) ++hints;
    EXPECT_EQ(hints, c.hints) << o.out;
    EXPECT_EQ(netmail().size(), c.bodies.size());
  }
}

}  // namespace
