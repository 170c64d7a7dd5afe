// SPDX-License-Identifier: Apache-2.0
// Mail a user forwarded: the board keeps the writer in the packet's
// fromuser and adds "Forwarded to ... from NAME #N @node." to the text.
// It never goes out in its writer's name: it is kept, and the user who
// forwarded it (checked in USER.LST) is told; a line that names nobody of
// this board tells nobody.  Mail its own writer forwarded is that user's
// mail like any other.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/netmail_layout.h"
#include "tests/send/send_fixture.h"
#include "tools/board_maker.h"

namespace send_test {
namespace {

TEST_F(SendBoard, Forwarded_KeptAndTheForwarderTold) {
  struct Row {
    const char* what;
    std::string forwarded;  // the line the board added, or the user's own text when `own`
    bool own;               // the line is in the text the user wrote, not its last
    bool sent;
    std::string told;       // the user told, or empty
    std::string line;       // on standard error, or (sent) standard output
  };
  const std::vector<Row> rows = {
      {"by another user of this board", "Forwarded to pat@example.org @32767.FILEnet from Night Owl #2 @1.", false,
       false, "2", "a mail of user 3 @1 forwarded by user 2 is not sent: it would go out in its writer's name"},
      {"by another user, the line without a node", "Forwarded to pat@example.org from Night Owl #2.", false, false, "2",
       "forwarded by user 2 is not sent"},
      {"by its own writer", "Forwarded to pat@example.org from \x8erger #3 @1.", false, true, "",
       "sent the mail of user 3 from arger@bbs.example.org to pat@example.org"},
      {"by a user number the board does not have", "Forwarded to pat@example.org from Nobody #77 @1.", false, false, "",
       "a mail of user 3 @1 says it was forwarded by Nobody #77 @1, who is no user of this board: it is not sent"},
      {"by a name that is not that user's", "Forwarded to pat@example.org from Sysop #2 @1.", false, false, "",
       "says it was forwarded by Sysop #2 @1, who is no user of this board"},
      {"by a user of another node", "Forwarded to pat@example.org from Night Owl #2 @5.", false, false, "",
       "says it was forwarded by Night Owl #2 @5, who is no user of this board"},
      {"a forwarding line the user wrote, not the last", "Forwarded to x from Night Owl #2 @1.\r\nMy own words.", true,
       true, "", "sent the mail of user 3 from arger@bbs.example.org"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (const char* d : {"outbox", "NET", "NETMAIL"}) {
      std::filesystem::remove_all(dir_ / d);
      board::make_dir(dir_ / d);
    }
    Email e;
    e.to = "pat@example.org";
    e.title = "News";
    e.sender = sender_of(3);
    e.body = "Read this.\r\n";
    (row.own ? e.body : e.forwarded) += row.forwarded + (row.own ? "\r\n" : "");
    const std::string p = email_packet(e, 3);
    outbound(p);
    const test::Outcome o = run();
    EXPECT_NE((row.sent ? o.out : o.err).find(row.line), std::string::npos) << o.out << o.err;
    if (row.sent) {
      EXPECT_EQ(o.status, 0) << o.err;
      ASSERT_EQ(kept().size(), 1u);
      EXPECT_EQ(read_back(kept()[0].bytes).from_address, "arger@bbs.example.org");
      EXPECT_FALSE(test::exists(net("S32767.KEEP")));
      continue;
    }
    EXPECT_EQ(o.status, 65) << o.err;
    EXPECT_TRUE(kept().empty()) << "never in its writer's name";
    EXPECT_TRUE(test::same_bytes(test::slurp(net("S32767.KEEP")), p));
    if (row.told.empty()) {
      EXPECT_TRUE(netmail().empty());
      continue;
    }
    ASSERT_EQ(netmail(), std::vector<std::string>{"1.MSG"});
    const std::string msg = test::slurp(dir_ / "NETMAIL/1.MSG");
    EXPECT_EQ(std::string(msg.data() + netmail::kToUserOffset), row.told);
    EXPECT_EQ(std::string(msg.data() + netmail::kSubjectOffset), "Not sent: News");
    EXPECT_NE(msg.find("To: pat@example.org\r"), std::string::npos);
    EXPECT_NE(msg.find("Why: it is a mail user 3 wrote that you forwarded, and forwarded mail is not sent to the "
                       "Internet, where it would go out in its writer's name; write a mail of your own with it instead\r"),
              std::string::npos)
        << test::show(msg);
  }
}

}  // namespace
}  // namespace send_test
