// SPDX-License-Identifier: Apache-2.0
// Mails of the shapes real mail takes beside the textbook ones, each
// written for this test: what a mail reader shows of them reaches the
// board, and what it does not show (tags, the machine-readable parts of a
// bounce) does not.  Then mails for several users at once.
#include <string>
#include <vector>

#include "common/netmail_layout.h"
#include "tests/receive/receive_fixture.h"
#include "tests/test_programs.h"
#include "tests/test_support.h"

namespace {

using namespace receive_test;

// The text of a message, its lines ended by LF, for finding words in.
std::string text_of(const std::string& msg) {
  std::string text = msg.size() > netmail::kTextStart ? msg.substr(netmail::kTextStart) : "";
  for (char& c : text)
    if (c == '\r') c = '\n';
  return text;
}

// Whether `words` appear in `text` in that order.
::testing::AssertionResult in_order(const std::string& text, const std::vector<std::string>& words) {
  // Each search starts where the last match ended, so the words must follow one another without
  // overlapping, with anything at all between them. An empty list succeeds for every text.
  std::size_t at = 0;
  for (const std::string& w : words) {
    const std::size_t found = text.find(w, at);
    if (found == std::string::npos) return ::testing::AssertionFailure() << show(w) << " missing in " << show(text);
    // Moving past the whole match, not just past its start, keeps a word listed twice from being
    // found twice in one place.
    at = found + w.size();
  }
  return ::testing::AssertionSuccess();
}

// Ends after the Subject: line without the empty line that closes a header, so that a case can add
// fields of its own, or go straight into the body as the one about the missing empty line does.
const std::string kHead = "From: Pat Example <pat@example.org>\nTo: sysop@bbs.example\nSubject: Shapes\n";
// Has to stand below kHead: constants built at run time are initialized in the order of their
// definition within a file, and this one copies the other.
const std::string kMime = kHead + "MIME-Version: 1.0\n";

TEST_F(ReceiveFault, MailOfEveryShapeIsReadAsAReaderWould) {
  struct Case {
    const char* what;
    std::string mail;
    std::vector<std::string> shown;      // in this order
    std::vector<std::string> not_shown;
  } cases[] = {
      {"a Content-Type without a subtype is text/plain",
       kMime + "Content-Type: text; charset=us-ascii\n\nThe plain words of it.\n", {"The plain words of it."},
       {"[attachment"}},
      {"a Content-Type that cannot be read is text/plain",
       kMime + "Content-Type: /plain;;\n\nRead me all the same.\n", {"Read me all the same."}, {"[attachment"}},
      {"text/enriched without its tags",
       kMime + "Content-Type: text/enriched\n\n<bold>Bold</bold> and <italic>slanted</italic>\nwords, a <<less.\n\n\n"
               "Next paragraph.\n",
       {"Bold and slanted words, a <less.", "\n\nNext paragraph."}, {"<bold>", "<italic>", "[attachment"}},
      {"a text/* subtype nobody renders, shown as plain text",
       kMime + "Content-Type: text/x-anything; charset=utf-8\n\nKeep these words.\n", {"Keep these words."},
       {"[attachment"}},
      {"a text part marked as an attachment stays an attachment",
       kMime + "Content-Type: multipart/mixed; boundary=B\n\n--B\nContent-Type: text/plain\n\nSee the list.\n--B\n"
               "Content-Type: text/csv; name=list.csv\nContent-Disposition: attachment; filename=list.csv\n\na,b\n--B--\n",
       {"See the list.", "[attachment: list.csv, text/csv, 3 bytes, not delivered]"}, {"a,b"}},
      {"a mail forwarded inline shows its From, Date, Subject and text",
       kMime + "Content-Type: multipart/mixed; boundary=B\n\n--B\nContent-Type: text/plain\n\nSee below.\n--B\n"
               "Content-Type: message/rfc822\n\nFrom: Robin <robin@example.net>\nDate: Mon, 01 Dec 2025 08:00:00 +0000\n"
               "Subject: Plans\nMIME-Version: 1.0\nContent-Type: text/plain\n\nWe meet at noon by the lighthouse.\n--B--\n",
       {"See below.", "From: Robin <robin@example.net>", "Date: Mon, 01 Dec 2025 08:00:00 +0000", "Subject: Plans",
        "We meet at noon by the lighthouse."},
       {"[attachment"}},
      {"a mail forwarded as an attachment is named",
       kMime + "Content-Type: multipart/mixed; boundary=B\n\n--B\nContent-Type: text/plain\n\nAttached.\n--B\n"
               "Content-Type: message/rfc822\nContent-Disposition: attachment; filename=old.eml\n\nFrom: r@example.net\n"
               "Subject: Old\n\nOld words.\n--B--\n",
       {"Attached.", "[attachment: old.eml, message/rfc822, "}, {"Old words."}},
      {"a bounce shows its human-readable part and names the rest",
       "From: MAILER-DAEMON@mx.example.net\nTo: sysop@bbs.example\nSubject: Undelivered Mail\nMIME-Version: 1.0\n"
       "Content-Type: multipart/report; report-type=delivery-status; boundary=R\n\n--R\nContent-Type: text/plain\n\n"
       "Your mail to nobody@example.net could not be delivered.\n--R\nContent-Type: message/delivery-status\n\n"
       "Reporting-MTA: dns; mx.example.net\n\nFinal-Recipient: rfc822; nobody@example.net\nAction: failed\n"
       "Status: 5.1.1\n--R\nContent-Type: message/rfc822\n\nFrom: sysop@bbs.example\nSubject: Hi\n\nThe returned words.\n"
       "--R--\n",
       {"Your mail to nobody@example.net could not be delivered.", "[attachment: unnamed, message/delivery-status, ",
        "[attachment: unnamed, message/rfc822, "},
       {"Reporting-MTA", "The returned words."}},
      {"a multipart without its boundary is one text",
       kMime + "Content-Type: multipart/mixed\n\nNo boundary was given.\nStill the text.\n",
       {"No boundary was given.\nStill the text."}, {}},
      {"an alternative whose boundary never comes is one text",
       kMime + "Content-Type: multipart/alternative; boundary=Z\n\nThe boundary never comes.\n",
       {"The boundary never comes."}, {}},
      {"a header not ended by an empty line: its first other line begins the body",
       kHead + "This line is the first of the body.\nAnd this the second.\n",
       {"Subject: Shapes\n\nThis line is the first of the body.\nAnd this the second."}, {}},
      {"the same with SMTP line ends",
       "From: pat@example.org\r\nSubject: Shapes\r\nHello there, no empty line above.\r\n",
       {"Subject: Shapes\n\nHello there, no empty line above."}, {}},
      {"a mail of MIME header fields only",
       "MIME-Version: 1.0\nContent-Type: text/plain; charset=us-ascii\n\nOnly MIME fields above me.\n",
       {"Only MIME fields above me."}, {}},
  };
  for (const Case& k : cases) {
    put_mail(k.mail);
    const test::Outcome o = receive();
    ASSERT_EQ(o.status, 0) << k.what << ": " << o.err;
    ASSERT_EQ(netmail(), std::vector<std::string>{"1.MSG"}) << k.what;
    const std::string text = text_of(test::slurp(dir_ / "NETMAIL/1.MSG"));
    EXPECT_TRUE(in_order(text, k.shown)) << k.what;
    // Each attachment the message names is counted on standard error.
    std::size_t named = 0;
    for (std::size_t at = text.find("[attachment: "); at != std::string::npos; at = text.find("[attachment: ", at + 1))
      ++named;
    EXPECT_EQ(o.err, attachments_line(named)) << k.what;
    for (const std::string& w : k.not_shown) EXPECT_EQ(text.find(w), std::string::npos) << k.what << ": " << show(w);
    ::unlink((dir_ / "NETMAIL/1.MSG").c_str());
  }
}

// A mail for several users, as fetchmail hands them over in one argument
// or a mail server as several: one message for each known user (a user
// named twice gets one), the others named on standard error, and the mail
// bounced only when nobody of them is known.
TEST_F(ReceiveFault, SeveralRecipients) {
  struct Case {
    const char* what;
    std::vector<std::string> recipients;
    int status;
    std::vector<std::string> to_users;  // toUser of 1.MSG, 2.MSG, ...
    std::string err;
  } cases[] = {
      {"blank-separated in one argument", {"sysop@bbs.example dark.star@bbs.example"}, 0, {"1", "2"}, ""},
      {"as arguments, one of them twice and one unknown",
       {"dark.star@bbs.example", "nobody@bbs.example", "\tSYSOP@bbs.example  1@bbs.example"}, 0, {"2", "1"},
       "ptk-receive: no user nobody on this board\n"},
      {"nobody known",
       {"nobody@bbs.example other@bbs.example"}, 67, {},
       "ptk-receive: no user nobody on this board; no user other on this board\n"},
  };
  for (const Case& k : cases) {
    test::Child c = child();
    c.args = {"--"};
    c.args.insert(c.args.end(), k.recipients.begin(), k.recipients.end());
    const test::Outcome o = test::run_program(kReceive, c);
    EXPECT_EQ(o.status, k.status) << k.what << ": " << o.err;
    EXPECT_EQ(o.err, k.err) << k.what;
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < k.to_users.size(); ++i) {
      const std::string name = std::to_string(i + 1) + ".MSG";
      expected.push_back(name);
      const std::string msg = test::slurp(dir_ / ("NETMAIL/" + name));
      EXPECT_EQ(std::string(msg.c_str() + netmail::kToUserOffset), k.to_users[i]) << k.what << ": " << name;
      EXPECT_TRUE(in_order(text_of(msg), {"To: sysop@bbs.example", "Hello from the Internet."})) << k.what;
    }
    EXPECT_EQ(netmail(), expected) << k.what;
    // PTK delivers each to its user.
    const test::Outcome ptk = test::run_ptk({dir_.path});
    EXPECT_EQ(ptk.status, 0) << k.what << ": " << show(ptk.out);
    EXPECT_EQ(netmail(), std::vector<std::string>{}) << k.what;
    std::string users;
    const std::string dat = test::exists(dir_ / "DATA/INTERNET.DAT") ? test::slurp(dir_ / "DATA/INTERNET.DAT") : "";
    for (std::size_t at = 0; at < dat.size(); at = dat.find('\0', at) + 1) users += std::to_string(dat[at]);
    std::string want;
    for (const std::string& u : k.to_users) want += u;
    EXPECT_EQ(users, want) << k.what;
    ::unlink((dir_ / "DATA/INTERNET.DAT").c_str());
  }
}

}  // namespace
