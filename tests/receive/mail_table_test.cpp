// SPDX-License-Identifier: Apache-2.0
// Mails of every common shape through ptk-receive into a sample board: the
// message it writes, field by field and line by line, and the record PTK
// then delivers from it in both of its text modes.
#include <ctime>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/netmail_layout.h"
#include "tests/oracle/expected_fido_text.h"
#include "tests/oracle/expected_record.h"
#include "tests/receive/receive_fixture.h"
#include "tests/test_programs.h"
#include "tests/test_support.h"
#include "tools/board_maker.h"

using namespace std::string_literals;

namespace {

using receive_test::kReceive;

// The first 28 bytes of every text, which the tosser skips by default.
const std::string kKludge = std::string("\x01PID: ptk-receive, Internet\r");

// The text of a fixed-width header field, up to its first NUL. A field without a NUL is returned
// at its full width, since substr takes npos as the whole rest. The message must reach at least to
// `offset`, or substr throws.
std::string field(const std::string& msg, std::size_t offset, std::size_t width) {
  const std::string f = msg.substr(offset, width);
  return f.substr(0, f.find('\0'));
}

// The lines of a message's text after the kludge and the line end that
// follows it, each without its CR.
std::vector<std::string> text_lines(const std::string& msg) {
  std::vector<std::string> lines;
  std::string text = msg.substr(netmail::kHeaderSize + kKludge.size());
  EXPECT_TRUE(text.starts_with("\r")) << "a line end after the kludge: " << test::show(text.substr(0, 40));
  if (text.starts_with("\r")) text.erase(0, 1);
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\0') << "the text ends with a NUL";
  text.pop_back();
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t cr = text.find('\r', at);
    EXPECT_NE(cr, std::string::npos) << "every line ends in CR";
    if (cr == std::string::npos) break;
    lines.push_back(text.substr(at, cr - at));
    at = cr + 1;
  }
  return lines;
}

// One mail and all that must come of it. The fields are compared exactly, so a line too many in
// the text fails as surely as one that is missing.
struct Case {
  const char* name;
  std::string mail;
  // The address on the command line, which alone picks the user: the mail to mary_major says To:
  // sysop and must still reach user 2.
  std::string recipient;
  // The place in the USER.LST that SetUp writes, counted from 1.
  int unum;                 // the user it must reach
  // The field has 36 bytes including its NUL, which leaves 35 for the text.
  std::string from;         // the header's fromUser
  std::string subject;      // the header's subject
  // Starts with the header lines shown to the reader, From:, To:, Date: and Subject:, each only
  // when there is something to show, then an empty line and the body.
  std::vector<std::string> lines;  // the text after the kludge
};

// Comes back in two forms: unchanged as a line of the text, and as "01 Dec 26  10:00:00" in the
// header's date field.
const std::string kDate = "Date: Tue, 01 Dec 2026 10:00:00 +0000\n";

// Whether `date` is the FTS-0001 date ("DD Mon YY  HH:MM:SS") of a second from `from` to
// `to` on a board whose clock is in UTC.
bool dated_between(const std::string& date, std::time_t from, std::time_t to) {
  for (std::time_t t = from; t <= to; ++t) {
    std::tm utc{};
    char text[32];
    if (gmtime_r(&t, &utc) != nullptr && std::strftime(text, sizeof text, "%d %b %y  %H:%M:%S", &utc) != 0 &&
        date == text)
      return true;
  }
  return false;
}

std::vector<Case> cases() {
  // Leaves the header open, so each case adds its Subject: and MIME fields and then the empty
  // line.
  const std::string plain_head = "From: Alice Jones <alice@example.org>\nTo: sysop@bbs.example.org\n" + kDate;
  std::vector<Case> c;
  c.push_back({"plain ASCII by alias",
               plain_head + "Subject: Hello\n\nFirst line.\nSecond line.\n", "sysop@bbs.example.org", 1,
               "alice@example.org", "Hello",
               {"From: Alice Jones <alice@example.org>", "To: sysop@bbs.example.org",
                "Date: Tue, 01 Dec 2026 10:00:00 +0000", "Subject: Hello", "", "First line.", "Second line."}});
  // The "+bbs" is dropped and the dot stands for the blank in "John Smith", which makes this user
  // 1. No CR of the mail may survive at a line's end, and with no Date: in the mail there is no
  // Date: line in the text.
  c.push_back({"SMTP line ends, real name with dots and a +detail",
               "From: bob@example.net\r\nTo: John Smith <john.smith@bbs.example.org>\r\nSubject: Hi\r\n\r\nBody.\r\n",
               "john.smith+bbs@bbs.example.org", 1, "bob@example.net", "Hi",
               {"From: bob@example.net", "To: John Smith <john.smith@bbs.example.org>", "Subject: Hi", "",
                "Body."}});
  // Quoted-printable applies to the body only, so "Caf=E9" stays as it is in the subject. In the
  // body =E9, =E8 and =A3 become 0x82, 0x8A and 0x9C, the DOS code page's bytes for those
  // characters, and the "=" at the line's end joins the two lines.
  c.push_back({"quoted-printable Latin-1, real name with underscores",
               plain_head + "Subject: Caf=E9\nMIME-Version: 1.0\nContent-Type: text/plain; charset=ISO-8859-1\n"
                            "Content-Transfer-Encoding: quoted-printable\n\nCaf=E9 cr=E8me, 50=A3 =\nsoft break.\n",
               "mary_major@bbs.example.org", 2, "alice@example.org", "Caf=E9",
               {"From: Alice Jones <alice@example.org>", "To: sysop@bbs.example.org",
                "Date: Tue, 01 Dec 2026 10:00:00 +0000", "Subject: Caf=E9", "",
                "Caf\x82 cr\x8Ame, 50\x9C soft break."}});
  // In the subject =C3=BC, two bytes of UTF-8, becomes the single byte 0x81, the euro sign
  // =E2=82=AC becomes the letters EUR, and the underscore a blank. The literals are split after
  // \xE1 because the "e" that follows would be read as another hex digit.
  c.push_back({"base64 UTF-8 to a user number, RFC 2047 subject",
               plain_head + "Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe_=E2=82=AC?=\nMIME-Version: 1.0\n"
                            "Content-Type: text/plain; charset=UTF-8\nContent-Transfer-Encoding: base64\n\n"
                            "R3LDvMOfZSDigqwgYW5kIOKYug==\n",
               "3@bbs.example.org", 3, "alice@example.org", "Gr\x81\xE1" "e EUR",
               {"From: Alice Jones <alice@example.org>", "To: sysop@bbs.example.org",
                "Date: Tue, 01 Dec 2026 10:00:00 +0000", "Subject: Gr\x81\xE1" "e EUR", "",
                "Gr\x81\xE1" "e EUR and ?"}});
  // The HTML version is dropped silently: the exact comparison leaves no room for an attachment
  // line about it.
  c.push_back({"multipart/alternative: the plain part",
               plain_head + "Subject: Alt\nMIME-Version: 1.0\nContent-Type: multipart/alternative; boundary=XX\n\n"
                            "--XX\nContent-Type: text/plain\n\nThe plain text.\n--XX\nContent-Type: text/html\n\n"
                            "<p>The <b>HTML</b> text.</p>\n--XX--\n",
               "sysop@bbs.example.org", 1, "alice@example.org", "Alt",
               {"From: Alice Jones <alice@example.org>", "To: sysop@bbs.example.org",
                "Date: Tue, 01 Dec 2026 10:00:00 +0000", "Subject: Alt", "", "The plain text."}});
  // Title, style and script leave nothing behind, runs of blanks and line ends inside a paragraph
  // shrink to one blank, and a link keeps its address in angle brackets after its words.
  // Paragraphs are set apart by an empty line, <br> only by a line end.
  c.push_back({"HTML only",
               plain_head + "Subject: Html\nMIME-Version: 1.0\nContent-Type: text/html; charset=utf-8\n\n"
                            "<html><head><title>T</title><style>p{color:red}</style></head><body>"
                            "<h1>News</h1><p>First   paragraph,\nstill first.</p><script>alert(1)</script>"
                            "<p>Line one<br>line two &amp; <a href=\"https://example.org/x\">a link</a></p>"
                            "<ul><li>one</li><li>two</li></ul></body></html>\n",
               "sysop@bbs.example.org", 1, "alice@example.org", "Html",
               {"From: Alice Jones <alice@example.org>", "To: sysop@bbs.example.org",
                "Date: Tue, 01 Dec 2026 10:00:00 +0000", "Subject: Html", "", "News", "",
                "First paragraph, still first.", "", "Line one", "line two & a link <https://example.org/x>", "",
                "* one", "* two"}});
  // The size told is that of the decoded file: every 4 base64 characters carry 3 bytes, so 4096 of
  // them make 3072 bytes, or 3 KB.
  c.push_back({"an attachment named, not delivered",
               plain_head + "Subject: Report\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=B\n\n"
                            "--B\nContent-Type: text/plain\n\nSee the report.\n--B\n"
                            "Content-Type: application/pdf; name=\"report.pdf\"\n"
                            "Content-Disposition: attachment; filename=\"report.pdf\"\n"
                            "Content-Transfer-Encoding: base64\n\n" +
                   std::string(4096, 'A') + "\n--B--\n",
               "sysop@bbs.example.org", 1, "alice@example.org", "Report",
               {"From: Alice Jones <alice@example.org>", "To: sysop@bbs.example.org",
                "Date: Tue, 01 Dec 2026 10:00:00 +0000", "Subject: Report", "", "See the report.", "",
                "[attachment: report.pdf, application/pdf, 3 KB, not delivered]"}});
  // Longer than the 35 bytes fromUser has room for, so the two cases below must each find
  // something else to put there.
  const std::string long_address = "someone.with.a.very.long.name@mail.example.org";  // 46 bytes
  c.push_back({"a long address: the display name in the header, the address in the text",
               "From: Someone Long <" + long_address + ">\nTo: sysop@bbs.example.org\nSubject: Long\n\nx\n",
               "sysop@bbs.example.org", 1, "Someone Long", "Long",
               {"From: Someone Long <" + long_address + ">", "To: sysop@bbs.example.org", "Subject: Long", "",
                "x"}});
  // The first 35 bytes are "someone.with.a.very.long.name@mail.", no longer a usable address; the
  // From: line in the text keeps it whole.
  c.push_back({"a long address without a name: cut to 35 bytes",
               "From: " + long_address + "\nTo: sysop@bbs.example.org\nSubject: Long\n\nx\n",
               "sysop@bbs.example.org", 1, long_address.substr(0, 35), "Long",
               {"From: " + long_address, "To: sysop@bbs.example.org", "Subject: Long", "", "x"}});
  const std::string words = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor "
                            "incididunt ut labore et dolore magna aliqua";
  // Lines hold up to 79 characters. The first ends after "tempor" at 76, because " incididunt"
  // would bring it to 87. The word of 100 has no blank to break at and is cut into 79 and 21.
  c.push_back({"long lines wrapped at a blank, a word too long cut",
               "From: a@example.org\nTo: sysop@bbs.example.org\nSubject: Wrap\n\n" + words + "\n" +
                   std::string(100, 'w') + "\n",
               "sysop@bbs.example.org", 1, "a@example.org", "Wrap",
               {"From: a@example.org", "To: sysop@bbs.example.org", "Subject: Wrap", "",
                "lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor",
                "incididunt ut labore et dolore magna aliqua", std::string(79, 'w'), std::string(21, 'w')}});
  // A line ending in a blank flows into the next, here also within the quoted text. The blank that
  // stuffs " From" is taken off again, and "-- " ends in a blank yet is not joined with "Sig",
  // since it marks the signature.
  c.push_back({"format=flowed joined, quoted and signature lines kept",
               "From: a@example.org\nTo: sysop@bbs.example.org\nSubject: Flow\n"
               "Content-Type: text/plain; charset=us-ascii; format=flowed\n\n"
               "This paragraph was \nsent in \nthree lines.\n>Quoted \n>text.\n From space-stuffed.\n-- \nSig\n",
               "sysop@bbs.example.org", 1, "a@example.org", "Flow",
               {"From: a@example.org", "To: sysop@bbs.example.org", "Subject: Flow", "",
                "This paragraph was sent in three lines.", "> Quoted text.", "From space-stuffed.", "-- ", "Sig"}});
  // The empty line after the header is written even with no body behind it, so the last expected
  // line is an empty one.
  c.push_back({"an empty body",
               "From: a@example.org\nTo: sysop@bbs.example.org\nSubject: Empty\n\n", "sysop@bbs.example.org", 1,
               "a@example.org", "Empty",
               {"From: a@example.org", "To: sysop@bbs.example.org", "Subject: Empty", ""}});
  // The address given with -f serves both the header field and a From: line the mail never had.
  // Every case passes that same -f, so the others show that a From: in the mail goes before it.
  c.push_back({"no From: the envelope sender",
               "To: sysop@bbs.example.org\nSubject: Anon\n\nWho?\n", "sysop@bbs.example.org", 1,
               "bounce-list@lists.example.org", "Anon",
               {"From: bounce-list@lists.example.org", "To: sysop@bbs.example.org", "Subject: Anon", "", "Who?"}});
  // Each control byte becomes one "?", NUL included, so a body line can no longer start with the
  // 0x01 that marks a kludge. "\x01" is split from "FAKE" because F and A are hex digits, and the
  // NUL is added as a std::string because a literal would end at it.
  c.push_back({"control characters and a kludge-like line cannot reach the board",
               "From: a@example.org\nTo: sysop@bbs.example.org\nSubject: \x1b[31mred\n\n\x01" "FAKE: kludge\n"
               "esc \x1b[2J and nul " + std::string(1, '\0') + " end\n",
               "sysop@bbs.example.org", 1, "a@example.org", "?[31mred",
               {"From: a@example.org", "To: sysop@bbs.example.org", "Subject: ?[31mred", "", "?FAKE: kludge",
                "esc ?[2J and nul ? end"}});
  return c;
}

// The receive tests' board, with a third user and a search threshold of 300.
class Receive : public receive_test::ReceiveFault {
 protected:
  void SetUp() override {
    ReceiveFault::SetUp();
    config("300");
    test::spit(dir_ / "DATA/USER.LST", board::user_lst({{"SYSOP", "John Smith"},
                                                         {"MARY", "Mary Major"},
                                                         {"THIRD", "Third User"}},
                                                        1024));
  }
  test::Outcome receive(const std::string& mail, const std::vector<std::string>& args) {
    test::spit(dir_ / "mail.eml", mail);
    test::Child c;
    c.cwd = dir_.path;
    c.args = args;
    c.stdin_path = dir_ / "mail.eml";
    c.env = {"TZ=UTC0"};  // the board's clock in UTC, so that the dates below hold on any host
    return test::run_program(kReceive, c);
  }
};

TEST_F(Receive, Deliver_EachShapeOfMail) {
  int n = 0;
  std::vector<std::pair<std::string, int>> written;  // each message and its user
  for (const Case& k : cases()) {
    SCOPED_TRACE(k.name);
    const std::time_t before = std::time(nullptr);
    const test::Outcome out = receive(k.mail, {"-f", "bounce-list@lists.example.org", k.recipient});
    const std::time_t after = std::time(nullptr);
    ASSERT_EQ(out.status, 0) << out.err;
    const std::string path = dir_ / ("NETMAIL/" + std::to_string(++n) + ".MSG");
    ASSERT_TRUE(test::exists(path)) << "message " << n;
    const std::string msg = test::slurp(path);
    EXPECT_EQ(out.err, receive_test::attachments_line(msg.find("[attachment: ") != std::string::npos ? 1 : 0));
    ASSERT_GT(msg.size(), netmail::kHeaderSize + kKludge.size());
    EXPECT_EQ(field(msg, netmail::kFromUserOffset, netmail::kFromUserLen), k.from);
    EXPECT_EQ(field(msg, netmail::kToUserOffset, netmail::kToUserLen), std::to_string(k.unum));
    EXPECT_EQ(field(msg, netmail::kSubjectOffset, netmail::kSubjectLen), k.subject);
    const std::string date = field(msg, netmail::kDateTimeOffset, netmail::kDateTimeLen);
    if (k.mail.find("Date:") != std::string::npos)
      EXPECT_EQ(date, "01 Dec 26  10:00:00");
    else
      EXPECT_TRUE(dated_between(date, before, after)) << "a mail without a Date: is dated when it came: " << date;
    EXPECT_TRUE(test::same_bytes(msg.substr(netmail::kWordsOffset, netmail::kHeaderSize - netmail::kWordsOffset),
                                 std::string(22, '\0') + "\x01\0\0\0"s))
        << "the words";
    EXPECT_EQ(msg.substr(netmail::kHeaderSize, kKludge.size()), kKludge);
    EXPECT_EQ(text_lines(msg), k.lines);
    written.emplace_back(msg, k.unum);
  }

  // PTK delivers every one of them, in its default mode and as FidoNet
  // netmail, to the user it names.
  for (const bool fido : {false, true}) {
    SCOPED_TRACE(fido ? "--text=fido" : "the default text");
    std::string expected;
    for (const auto& [msg, unum] : written) {
      const std::string sender = field(msg, netmail::kFromUserOffset, netmail::kFromUserLen);
      const std::optional<std::string> fido_text = oracle::fido_text(msg.substr(netmail::kHeaderSize));
      ASSERT_TRUE(fido_text.has_value());
      expected += oracle::expected_record(unum, sender,
                                          fido ? *fido_text : oracle::converted_text(msg.substr(netmail::kTextStart)));
    }
    for (std::size_t i = 0; i < written.size(); ++i)
      test::spit(dir_ / ("NETMAIL/" + std::to_string(i + 1) + ".MSG"), written[i].first);
    test::Child run;
    run.cwd = dir_.path;
    if (fido) run.args = {"--text=fido"};
    const test::Outcome ptk = test::run_ptk(run);
    EXPECT_EQ(ptk.status, 0) << ptk.out;
    const std::string dat = test::slurp(dir_ / "DATA/INTERNET.DAT");
    EXPECT_TRUE(test::same_bytes(dat, expected));
    // On the board each text begins on a line of its own below the
    // record's separator, never on the separator's line.
    const std::string separator = "\x03" "2" + std::string(78, '-') + "\x03" "0";
    std::size_t records = 0;
    for (std::size_t at = dat.find(separator); at != std::string::npos; at = dat.find(separator, at + 1), ++records)
      EXPECT_EQ(dat.substr(at + separator.size(), 9), "\r\r\nFrom: ")
          << test::show(dat.substr(at, 120));
    EXPECT_EQ(records, written.size());
    EXPECT_EQ(test::names_in(dir_ / "NETMAIL"), std::vector<std::string>{});
    std::remove((dir_ / "DATA/INTERNET.DAT").c_str());
  }
}

// All of these end with 67, the status for an unknown user, and leave NETMAIL empty. The mail
// itself is the same good one each time, so only the recipient can be the reason.
TEST_F(Receive, Refuse_NobodyOrANumberTheRecordCannotCarry) {
  const std::string mail = "From: a@example.org\nTo: x@bbs.example.org\nSubject: s\n\nbody\n";
  struct Refusal {
    std::string recipient;
    std::string err;
  };
  // The user list holds three users here, so 300 is refused as unknown; the reason about the
  // record's range comes only further down, once there is a user 300.
  const std::vector<Refusal> refusals = {
      {"nobody.here@bbs.example.org", "ptk-receive: no user nobody.here on this board\n"},
      // A number nobody has is told as that first, whether a record could carry it or not.
      {"300@bbs.example.org", "ptk-receive: no user 300 on this board\n"},
      {"999@bbs.example.org", "ptk-receive: no user 999 on this board\n"},
      {"200@bbs.example.org", "ptk-receive: no user 200 on this board\n"},  // a number past USER.LST's end
      {"@bbs.example.org", "ptk-receive: no user in the address @bbs.example.org\n"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.recipient);
    const test::Outcome out = receive(mail, {r.recipient});
    EXPECT_EQ(out.status, 67);
    EXPECT_EQ(out.err, r.err);
  }
  // User 300 of a board that has one: a record cannot carry that number.
  std::vector<board::User> many(300, board::User{"SOMEONE", "Some One"});
  // All 300 users share one name, so the number is the only way to address the last of them. It is
  // past 255, the highest number the one byte in a record can hold.
  test::spit(dir_ / "DATA/USER.LST", board::user_lst(many, 1024));
  const test::Outcome out = receive(mail, {"300@bbs.example.org"});
  EXPECT_EQ(out.status, 67);
  EXPECT_EQ(out.err, "ptk-receive: user number 300 cannot be reached: INTERNET.DAT carries users 1 to 255 only\n");
  EXPECT_EQ(test::names_in(dir_ / "NETMAIL"), std::vector<std::string>{});
}

// 65 is the usual exit status for bad input and 64 for wrong usage. A mail server acts on the
// status, while a person reads the one line on standard error.
TEST_F(Receive, Refuse_WhatIsNoMailOrNoCommandLine) {
  struct Refusal {
    std::string mail;
    std::vector<std::string> args;
    int status;
  };
  // The first two have a good command line and no mail worth the name; the rest have a good mail.
  // Arguments of nothing but blanks count as no recipient at all, and --board and -f are refused
  // when they come last without a value. A --max-text of 10 is refused, though the test below may
  // ask for 2000.
  const std::vector<Refusal> refusals = {
      {"", {"sysop@bbs.example.org"}, 65},
      {"\n\njust text, no header at all\n", {"sysop@bbs.example.org"}, 65},
      {"Subject: s\n\nx\n", {}, 64},
      {"Subject: s\n\nx\n", {"  ", "\t"}, 64},
      {"Subject: s\n\nx\n", {"--board"}, 64},
      {"Subject: s\n\nx\n", {"sysop@b", "-f"}, 64},
      {"Subject: s\n\nx\n", {"--max-text", "10", "sysop@b"}, 64},
      {"Subject: s\n\nx\n", {"--bogus", "sysop@b"}, 64},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(testing::PrintToString(r.args));
    const test::Outcome out = receive(r.mail, r.args);
    EXPECT_EQ(out.status, r.status);
    // rfind with position 0 looks at the start only, so this asks whether the report begins with
    // the program's name.
    EXPECT_EQ(out.err.rfind("ptk-receive: ", 0), 0u) << out.err;
    // One line end means one line: a reason, without a usage text after it.
    EXPECT_EQ(std::count(out.err.begin(), out.err.end(), '\n'), 1) << out.err;
  }
  EXPECT_EQ(test::names_in(dir_ / "NETMAIL"), std::vector<std::string>{});
}

TEST_F(Receive, MaxText_CutAtALineEndAndSaysSo) {
  std::string body;
  for (int i = 0; i < 400; ++i) body += "line " + std::to_string(i) + " of a long mail\n";
  const test::Outcome out =
      receive("From: a@example.org\nSubject: big\n\n" + body, {"--max-text", "2000", "sysop@bbs.example.org"});
  ASSERT_EQ(out.status, 0) << out.err;
  const std::string msg = test::slurp(dir_ / "NETMAIL/1.MSG");
  const std::size_t text = msg.size() - netmail::kHeaderSize - 1;
  EXPECT_LE(text, 2000u);
  EXPECT_GT(text, 1800u);
  const std::vector<std::string> lines = text_lines(msg);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2].rfind("line ", 0), 0u) << "whole lines up to the cut";
  EXPECT_TRUE(lines.back().starts_with("[") && lines.back().ends_with(" more bytes of this mail were left out.]"))
      << lines.back();
}

// A bounce (the empty envelope sender) without From: is from MAILER-DAEMON,
// in the header and in the text alike; a To: of hundreds of addresses is
// cut, so that the body still has its room.
TEST_F(Receive, Deliver_ABounceAndAHugeToLine) {
  std::string to;
  for (int i = 0; i < 300; ++i) to += (i > 0 ? ", " : "") + std::string("reader") + std::to_string(i) + "@example.org";
  const test::Outcome out =
      receive("To: " + to + "\nSubject: Undeliverable\n\nThe body.\n", {"-f", "<>", "sysop@bbs.example.org"});
  ASSERT_EQ(out.status, 0) << out.err;
  const std::string msg = test::slurp(dir_ / "NETMAIL/1.MSG");
  EXPECT_EQ(field(msg, netmail::kFromUserOffset, netmail::kFromUserLen), "MAILER-DAEMON");
  const std::vector<std::string> lines = text_lines(msg);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "From: MAILER-DAEMON");
  EXPECT_EQ(lines.back(), "The body.");
  std::string to_text;  // the To: field as the wrapped lines give it back
  for (std::size_t i = 1; i < lines.size() && !lines[i].starts_with("Subject: "); ++i)
    to_text += (to_text.empty() ? "" : " ") + lines[i];
  EXPECT_TRUE(to_text.starts_with("To: reader0@example.org, reader1@example.org")) << to_text;
  EXPECT_TRUE(to_text.ends_with(" ...")) << to_text;
  EXPECT_LT(to_text.size(), 1100u);
}

}  // namespace
