// SPDX-License-Identifier: Apache-2.0
// Packets through to the mail the mail server is handed, each read back
// with GMime header by header and line by line: the envelope, From: by the
// user's alias, To: lower-cased, the Subject: in UTF-8 (RFC 2047 on the
// wire where it is not ASCII), Date: from daten, In-Reply-To/References,
// and the body without the board's codes, its wrapped paragraphs flowed.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "tests/send/send_fixture.h"

namespace send_test {
namespace {

struct Case {
  const char* what;
  std::uint16_t fromuser;
  std::string to, title, body;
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

std::string long_text(const std::string& body) {
  std::string text = body;
  std::erase(text, '\r');
  return text;
}

TEST_F(SendBoard, Mail_TableOfPackets) {
  // A text of 32,760 bytes, the most the board sends.
  const std::string head = email_text("LONG@EXAMPLE.ORG", "Long", "");
  const std::string big = long_body(32760 - head.size() - 40);
  const std::vector<Case> cases = {
      {"plain ASCII, upper-case address", 2, "SOMEONE@EXAMPLE.ORG", "Hello there", "Line one\r\nLine two\r\n",
       "Night Owl", "night.owl@bbs.example.org", "someone@example.org", "Hello there", "Line one\nLine two\n", "7bit", ""},
      {"CP437 in title, alias and body", 3, "KIM@EXAMPLE.DE", "Gr\x81\xe1" "e", "K\x84se und \x9b" "5\r\n", "\xc3\x84rger",
       "3@bbs.example.org", "kim@example.de", "Gr\xc3\xbc\xc3\x9f" "e", "K\xc3\xa4se und \xc2\xa2" "5\n", "quoted-printable", ""},
      {"a paragraph the editor wrapped", 2, "A@EXAMPLE.ORG", "Wrap",
       "This paragraph is \x01\r\nwrapped by the\x01\r\neditor.\r\nNext line\r\n", "Night Owl", "night.owl@bbs.example.org",
       "a@example.org", "Wrap", "This paragraph is wrapped by the editor.\nNext line\n", "7bit", ""},
      {"colour codes and a centred line", 2, "A@EXAMPLE.ORG", "Col\x03" "5our",
       "\x02\x03" "5Centred\r\nplain \x03" "3red\x03" "0 text\r\n", "Night Owl", "night.owl@bbs.example.org", "a@example.org",
       "Colour", "Centred\nplain red text\n", "7bit", ""},
      {"a hidden line, a References line, an optional line", 2, "A@EXAMPLE.ORG", "Re: Question",
       "\x04" "0RReferences: <m1.2@example.org>\r\nVisible\r\n\x04" "0UHidden\r\n\x04" "2Optional\r\n", "Night Owl",
       "night.owl@bbs.example.org", "a@example.org", "Re: Question", "Visible\nOptional\n", "7bit", "<m1.2@example.org>"},
      {"a display name with the address", 2, "PAT EXAMPLE <PAT@EXAMPLE.ORG>", "Hi", "Hi Pat\r\n", "Night Owl",
       "night.owl@bbs.example.org", "pat@example.org", "Hi", "Hi Pat\n", "7bit", ""},
      {"an empty title, blanks and From at the start of lines", 2, "A@EXAMPLE.ORG", "",
       " indented\r\nFrom here\r\nend   \r\n-- \r\nsig\r\n", "Night Owl", "night.owl@bbs.example.org", "a@example.org", "",
       " indented\nFrom here\nend\n-- \nsig\n", "7bit", ""},
      {"a trailing ^Z and NULs, a bare LF", 2, "A@EXAMPLE.ORG", "End", "Body\r\n\nMore\r\n\x1a\0\0", "Night Owl",
       "night.owl@bbs.example.org", "a@example.org", "End", "Body\nMore\n", "7bit", ""},
      {"an alias that is no local part", 4, "A@EXAMPLE.ORG", "Plus", "Hi\r\n", "A+b", "4@bbs.example.org", "a@example.org",
       "Plus", "Hi\n", "7bit", ""},
      {"32,760 bytes of text", 2, "LONG@EXAMPLE.ORG", "Long", big, "Night Owl", "night.owl@bbs.example.org",
       "long@example.org", "Long", long_text(big), "7bit", ""},
  };
  std::set<std::string> ids;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir_ / "outbox");
    std::filesystem::create_directory(dir_ / "outbox");
    outbound(email(c.to, c.title, c.body, c.fromuser));
    const test::Outcome o = run();
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    const std::vector<Kept> k = kept();
    ASSERT_EQ(k.size(), 1u);
    EXPECT_EQ(k[0].args, (std::vector<std::string>{"-oi", "-f", c.from_address, "--", c.recipient}));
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
  EXPECT_EQ(std::string(first.data() + 0x24), "2");
  EXPECT_EQ(std::string(first.data() + 0x48), "Not sent: Title");
  EXPECT_NE(first.find("To: TWO@AT@EXAMPLE.ORG\r"), std::string::npos);
  EXPECT_NE(first.find("Why: the address is not one mailbox\r"), std::string::npos);
  EXPECT_FALSE(test::exists(net("S32767.SND")));
}

}  // namespace
}  // namespace send_test
