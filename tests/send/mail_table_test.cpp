// SPDX-License-Identifier: Apache-2.0
// Packets, laid out as the board's writer lays them out, through to the
// mail the mail server is handed, each read back with GMime header by
// header and line by line: the envelope, From: in the writer's name as the
// board shows it, To: lower-cased, the Subject: in UTF-8 (RFC 2047 on the
// wire where it is not ASCII), Date: the board's clock in the board's
// zone, In-Reply-To/References, and the body without the board's codes (a
// reply's opening "RE:" line, colours, ANSI), its wrapped paragraphs
// flowed.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "common/netmail_layout.h"
#include "tests/send/send_fixture.h"

namespace send_test {
namespace {

struct Case {
  const char* what;
  std::string packet;  // the file's one packet
  // Expected:
  std::string from_name, from_address, recipient, subject, text;  // text as its reader shows it (unflowed)
  std::string encoding;    // Content-Transfer-Encoding
  std::string references;  // In-Reply-To and References, or empty
};

std::string long_body(std::size_t bytes) {
  std::string body;
  for (int n = 0; body.size() < bytes; ++n) body += "Line " + std::to_string(n) + " of a long mail, long enough.\r\n";
  return body;
}

// The body as its reader shows it: LF line ends, the last line ended.
std::string long_text(const std::string& body) {
  std::string text = body;
  std::erase(text, '\r');
  if (!text.ends_with('\n')) text += '\n';
  return text;
}

// glibc's own signals, 32 and 33, as bits of a mask of /proc/PID/status.
constexpr unsigned long long kGlibcOwn = 3ull << 31;

// The mask of the line `name` of /proc/PID/status lines, or all ones when
// it is not there.
unsigned long long signal_mask(const std::string& lines, const std::string& name) {
  const auto at = lines.find(name + ":\t");
  if (at == std::string::npos) return ~0ull;
  return std::stoull(lines.substr(at + name.size() + 2, 16), nullptr, 16);
}

Email reply(const std::string& title, const std::string& answered, const std::string& body) {
  Email e;
  e.to = "PAT@EXAMPLE.ORG";
  e.title = title;
  e.answered = answered;
  e.body = body;
  return e;
}

TEST_F(SendBoard, Mail_TableOfPackets) {
  // More than the board sends: its writer cuts the text at 32,760 bytes,
  // in the middle of a line.
  const std::string big = long_body(40000);
  const std::string cut = big.substr(0, kMostText - email_text("LONG@EXAMPLE.ORG", "Long", "").size());
  Email quoted = reply("Re: Question", "Question", "Yes, here.\r\n");
  quoted.hidden = {"\x04" "0UQuoted line", "\x04" "0RReferences: <m1.2@example.org>"};
  Email named_other = reply("Hi", "", "Hi\r\n");
  named_other.sender = "Robin #3 @1";  // a line that names user 3, not the writer
  Email real_name = reply("Hi", "", "Hi\r\n");
  real_name.sender = "Robin Smith";  // a real name, as a sub that wants them has it
  Email ansi = reply("\x1b[1;33mNews\x1b[0m", "", "\x1b[31mRed\x1b[0m and \x1b[1mplain\x1b[m\r\n");
  PacketSpec listed;  // for a list of nodes: tosys 0, the gateway among them
  listed.tosys = 0;
  listed.nodes = {5, 32767};
  listed.text = email_text("B@EXAMPLE.ORG", "Listed", "Via a list\r\n");
  const std::vector<Case> cases = {
      {"plain ASCII, upper-case address", email("SOMEONE@EXAMPLE.ORG", "Hello there", "Line one\r\nLine two\r\n"),
       "Night Owl", "night.owl@bbs.example.org", "someone@example.org", "Hello there", "Line one\nLine two\n", "7bit", ""},
      {"CP437 in title, alias and body; the alias folded for the address",
       email("KIM@EXAMPLE.DE", "Gr\x81\xe1" "e", "K\x84se und \x9b" "5\r\n", 3), "\xc3\x84rger", "arger@bbs.example.org", "kim@example.de", "Gr\xc3\xbc\xc3\x9f" "e", "K\xc3\xa4se und \xc2\xa2" "5\n",
       "quoted-printable", ""},
      {"a paragraph the editor wrapped",
       email("A@EXAMPLE.ORG", "Wrap", "This paragraph is \x01\r\nwrapped by the\x01\r\neditor.\r\nNext line\r\n"),
       "Night Owl", "night.owl@bbs.example.org", "a@example.org", "Wrap",
       "This paragraph is wrapped by the editor.\nNext line\n", "7bit", ""},
      {"colour codes and a centred line",
       email("A@EXAMPLE.ORG", "Col\x03" "5our", "\x02\x03" "5Centred\r\nplain \x03" "3red\x03" "0 text\r\n"), "Night Owl",
       "night.owl@bbs.example.org", "a@example.org", "Colour", "Centred\nplain red text\n", "7bit", ""},
      {"ANSI colour in the title and the body", email_packet(ansi), "Night Owl", "night.owl@bbs.example.org",
       "pat@example.org", "News", "Red and plain\n", "7bit", ""},
      {"a hidden line, a References line, an optional line",
       email("A@EXAMPLE.ORG", "Re: Question",
             "\x04" "0RReferences: <m1.2@example.org>\r\nVisible\r\n\x04" "0UHidden\r\n\x04" "2Optional\r\n"),
       "Night Owl", "night.owl@bbs.example.org", "a@example.org", "Re: Question", "Visible\nOptional\n", "7bit",
       "<m1.2@example.org>"},
      {"a reply: the RE: line and the empty line the board opens it with",
       email_packet(reply("Re: Question", "Question", "Yes.\r\n")), "Night Owl", "night.owl@bbs.example.org",
       "pat@example.org", "Re: Question", "Yes.\n", "7bit", ""},
      {"a reply to a title that began with Re: already",
       email_packet(reply("Re: Question", "Re: Question", "Again.\r\n")), "Night Owl", "night.owl@bbs.example.org",
       "pat@example.org", "Re: Question", "Again.\n", "7bit", ""},
      {"a quoted reply: its hidden lines, then the RE: line", email_packet(quoted), "Night Owl",
       "night.owl@bbs.example.org", "pat@example.org", "Re: Question", "Yes, here.\n", "7bit", "<m1.2@example.org>"},
      {"an RE: line of the user's own, of another title", email_packet(reply("Plans", "", "RE: the budget\r\n\r\nFine.\r\n")),
       "Night Owl", "night.owl@bbs.example.org", "pat@example.org", "Plans", "RE: the budget\n\nFine.\n", "7bit", ""},
      {"a sender line that names another user", email_packet(named_other), "Night Owl", "night.owl@bbs.example.org",
       "pat@example.org", "Hi", "Hi\n", "7bit", ""},
      {"a real name for a sender line", email_packet(real_name), "Night Owl", "night.owl@bbs.example.org",
       "pat@example.org", "Hi", "Hi\n", "7bit", ""},
      {"a display name with the address", email("PAT EXAMPLE <PAT@EXAMPLE.ORG>", "Hi", "Hi Pat\r\n"), "Night Owl",
       "night.owl@bbs.example.org", "pat@example.org", "Hi", "Hi Pat\n", "7bit", ""},
      {"an empty title, blanks and From at the start of lines",
       email("A@EXAMPLE.ORG", "", " indented\r\nFrom here\r\nend   \r\n-- \r\nsig\r\n"), "Night Owl",
       "night.owl@bbs.example.org", "a@example.org", "", " indented\nFrom here\nend\n-- \nsig\n", "7bit", ""},
      {"a trailing ^Z and NULs, a bare LF", email("A@EXAMPLE.ORG", "End", "Body\r\n\nMore\r\n\x1a\0\0"), "Night Owl",
       "night.owl@bbs.example.org", "a@example.org", "End", "Body\nMore\n", "7bit", ""},
      {"an alias that is no local part", email("A@EXAMPLE.ORG", "Plus", "Hi\r\n", 4), "A+b", "4@bbs.example.org",
       "a@example.org", "Plus", "Hi\n", "7bit", ""},
      {"a node list with the gateway in it", packet(listed), "Night Owl", "night.owl@bbs.example.org", "b@example.org",
       "Listed", "Via a list\n", "7bit", ""},
      {"a text cut at 32,760 bytes", email("LONG@EXAMPLE.ORG", "Long", big), "Night Owl", "night.owl@bbs.example.org",
       "long@example.org", "Long", long_text(cut), "7bit", ""},
  };
  std::set<std::string> ids;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir_ / "outbox");
    std::filesystem::create_directory(dir_ / "outbox");
    outbound(c.packet);
    const test::Outcome o = run();
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    const std::vector<Kept> k = kept();
    ASSERT_EQ(k.size(), 1u);
    EXPECT_EQ(k[0].args, (std::vector<std::string>{"-oi", "-f", c.from_address, "--", c.recipient}));
    // It started as from a shell: no signal ignored (ptk-send ignores
    // SIGPIPE and SIGXFSZ), none blocked.  (glibc's posix_spawn leaves its
    // own two, 32 and 33, ignored; the next glibc program sets them up.)
    EXPECT_EQ(signal_mask(k[0].signals, "SigIgn") & ~kGlibcOwn, 0u) << k[0].signals;
    EXPECT_EQ(signal_mask(k[0].signals, "SigBlk"), 0u) << k[0].signals;
    const ReadBack r = read_back(k[0].bytes);
    EXPECT_EQ(r.from_name, c.from_name);
    EXPECT_EQ(r.from_address, c.from_address);
    EXPECT_EQ(r.to, c.recipient);
    EXPECT_EQ(r.subject, c.subject);
    const bool ascii_title = std::all_of(c.subject.begin(), c.subject.end(), [](char ch) { return ch > 0; });
    EXPECT_EQ(r.raw_subject.find("=?"), ascii_title ? std::string::npos : 0u) << r.raw_subject;
    EXPECT_EQ(r.date, "Tue, 24 Dec 2024 00:26:40 +0000");
    EXPECT_TRUE(r.message_id.ends_with(".1@bbs.example.org>")) << r.message_id;
    EXPECT_TRUE(ids.insert(r.message_id).second) << "the Message-ID of another mail: " << r.message_id;
    EXPECT_EQ(r.in_reply_to, c.references);
    EXPECT_EQ(r.references, c.references);
    EXPECT_EQ(r.mime_version, "1.0");
    EXPECT_EQ(r.content_type, "text/plain; charset=utf-8; format=flowed");
    EXPECT_EQ(r.encoding, c.encoding);
    EXPECT_EQ(unflowed(r.text), c.text);
    for (const char ch : k[0].bytes) ASSERT_NE(ch, '\r') << "sendmail takes lines ending in LF";
    EXPECT_FALSE(test::exists(net("S32767.NET")) || test::exists(net("S32767.SND")));
  }
}

// The Date: the board's clock as its date line shows it, in the board's
// zone (--zone, else the host's); daten, which the DOS runtime made from
// that clock as US Eastern time, only where there is no date line; the
// file's time where the mail's is after it or long before it, told.
TEST_F(SendBoard, Date_TableOfClocksAndZones) {
  const BoardClock winter{2024, 12, 24, 0, 26, 40}, summer{2024, 7, 1, 12, 0, 0};
  struct Row {
    const char* what;
    BoardClock clock;
    std::string date_line;             // in place of the clock's asctime line; empty: that line
    std::uint32_t daten;               // in place of the DOS runtime's; 0 is 0 only with no_daten
    bool no_daten;
    std::vector<std::string> args;
    std::string tz;                    // the host's zone
    std::int64_t written;              // the file's time
    std::string date;                  // expected
    std::string warning;               // on standard error, or empty
  };
  const std::int64_t berlin_winter = clock_as_utc(winter) - 3600, berlin_summer = clock_as_utc(summer) - 7200;
  const std::vector<Row> rows = {
      {"the host's zone, UTC", winter, "", 0, false, {}, "UTC", kFileTime, "Tue, 24 Dec 2024 00:26:40 +0000", ""},
      {"the host's zone, Berlin in winter", winter, "", 0, false, {}, "Europe/Berlin", berlin_winter + 60,
       "Tue, 24 Dec 2024 00:26:40 +0100", ""},
      {"--zone, Berlin in summer", summer, "", 0, false, {"--zone", "Europe/Berlin"}, "UTC", berlin_summer + 60,
       "Mon, 01 Jul 2024 12:00:00 +0200", ""},
      {"--zone as a TZ value", winter, "", 0, false, {"--zone", "EST5EDT"}, "UTC", clock_as_utc(winter) + 5 * 3600 + 60,
       "Tue, 24 Dec 2024 00:26:40 -0500", ""},
      {"no date line: daten read as the DOS runtime wrote it, in summer", summer, "Monday noon", 0, false,
       {"--zone", "Europe/Berlin"}, "UTC", berlin_summer + 60, "Mon, 01 Jul 2024 12:00:00 +0200", ""},
      {"no date line, in winter", winter, "a date line of no form", 0, false, {}, "UTC", kFileTime,
       "Tue, 24 Dec 2024 00:26:40 +0000", ""},
      {"no date line and a daten of 0", winter, "", 0, true, {}, "UTC", kFileTime, "Tue, 24 Dec 2024 00:27:40 +0000",
       "warning: the mail of user 2 to a@example.org goes out dated by its file's time: it carries no time of its own"},
      {"a zone that puts the mail after its file", summer, "", 0, false, {"--zone", "UTC"}, "UTC", berlin_summer + 60,
       "Mon, 01 Jul 2024 10:01:00 +0000",
       "warning: the mail of user 2 to a@example.org goes out dated by its file's time: it is dated 2024-07-01 "
       "12:00:00 +0000 by the board's clock in UTC, after its file was last written (2024-07-01 10:01:00 +0000): the "
       "board's clock, or its zone (--zone), is not right"},
      {"a clock years before its file", winter, "", 0, false, {}, "UTC", kFileTime + 2 * 365 * 24 * 3600,
       "Thu, 24 Dec 2026 00:27:40 +0000",
       "warning: the mail of user 2 to a@example.org goes out dated by its file's time: it is dated 2024-12-24 "
       "00:26:40 +0000, more than 400 days before its file was last written (2026-12-24 00:27:40 +0000)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::filesystem::remove_all(dir_ / "outbox");
    std::filesystem::create_directory(dir_ / "outbox");
    Email e;
    e.to = "A@EXAMPLE.ORG";
    e.title = "When";
    e.clock = row.clock;
    e.body = "Now.\r\n";
    std::string text = email_text(e);
    if (row.no_daten || !row.date_line.empty()) {
      const std::string line = asctime_line(row.clock);
      text.replace(text.find(line), line.size(), row.date_line);
    }
    PacketSpec p;
    p.daten = row.no_daten ? 0 : dos_time(row.clock);
    p.text = text;
    outbound(packet(p), row.written);
    test::Child c = child(row.args);
    c.env.push_back("TZ=" + row.tz);
    const test::Outcome o = test::run_program(kSend, c);
    EXPECT_EQ(o.status, row.warning.empty() ? 0 : 65) << o.err;
    EXPECT_EQ(o.err, row.warning.empty() ? "" : "ptk-send: " + row.warning + "\n");
    const std::vector<Kept> k = kept();
    ASSERT_EQ(k.size(), 1u) << "sent all the same";
    EXPECT_EQ(read_back(k[0].bytes).date, row.date);
  }
}

// The same packet makes the same mail, Message-ID and all, so a mail sent
// again after a kill is known for the one sent before; another packet, or
// the same one again further on in the file (a mail sent twice), makes
// another Message-ID.
TEST_F(SendBoard, MessageId_SamePacketSameId) {
  const std::string p = email("A@EXAMPLE.ORG", "Once", "Body\r\n");
  outbound(p);
  ASSERT_EQ(run().status, 0);
  outbound(p);
  ASSERT_EQ(run().status, 0);
  outbound(email("A@EXAMPLE.ORG", "Once", "Body!\r\n") + p);
  ASSERT_EQ(run().status, 0);
  const std::vector<Kept> k = kept();
  ASSERT_EQ(k.size(), 4u);
  EXPECT_EQ(k[0].bytes, k[1].bytes);
  const std::set<std::string> ids = {read_back(k[0].bytes).message_id, read_back(k[2].bytes).message_id,
                                     read_back(k[3].bytes).message_id};
  EXPECT_EQ(ids.size(), 3u);
}

// An address that is not one mailbox is never handed to the mail server:
// the user is told by netmail from MAILER-DAEMON.
TEST_F(SendBoard, Recipient_NotOneMailboxIsTold) {
  const std::vector<std::string> bad = {"TWO@AT@EXAMPLE.ORG", "A B@EXAMPLE.ORG", "A@B.ORG,C@D.ORG", "NOBODY", "@EXAMPLE.ORG",
                                        "A@", "A\x01" "B@EXAMPLE.ORG", "\x8e@EXAMPLE.ORG", std::string(250, 'A') + "@X.ORG",
                                        "A@EXAMPLE.ORG; B@X.ORG", "A@EXAMPLE.ORG.", ".A@EXAMPLE.ORG", "A..B@X.ORG",
                                        "A@X_Y.ORG", "A@B.ORG, PAT <C@D.ORG>", "<A@B.ORG> <C@D.ORG>"};
  std::string file;
  for (const std::string& to : bad) file += email(to, "Title", "Body\r\n");
  outbound(file);
  const test::Outcome o = run();
  EXPECT_EQ(o.status, 65) << o.err;
  EXPECT_TRUE(kept().empty());
  EXPECT_EQ(netmail().size(), bad.size());
  const std::string first = test::slurp(dir_ / "NETMAIL/1.MSG");
  EXPECT_EQ(std::string(first.data()), "MAILER-DAEMON");
  EXPECT_EQ(std::string(first.data() + netmail::kToUserOffset), "2");
  EXPECT_EQ(std::string(first.data() + netmail::kSubjectOffset), "Not sent: Title");
  EXPECT_NE(first.find("To: TWO@AT@EXAMPLE.ORG\r"), std::string::npos);
  EXPECT_NE(first.find("Why: the address is not one mailbox\r"), std::string::npos);
  EXPECT_FALSE(test::exists(net("S32767.SND")));
}

}  // namespace
}  // namespace send_test
