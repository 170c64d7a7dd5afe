// SPDX-License-Identifier: Apache-2.0
// A board in a fresh temporary directory for whole deliveries by
// ptk-receive, the mail it is handed, and the checks every such test makes
// of what a delivery leaves.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "common/netmail_layout.h"
#include "common/thread_file.h"
#include "tests/test_support.h"
#include "tools/board_maker.h"

namespace receive_test {

using test::show;


inline const std::string kReceive = PTK_RECEIVE_BINARY;
inline const std::string kMailer = "From: Pat Example <pat@example.org>\n"
                            "To: sysop@bbs.example\n"
                            "Date: Tue, 04 Mar 2025 10:20:30 +0000\n"
                            "Subject: Hello\n"
                            "\n";

inline std::string mail(const std::string& body) { return kMailer + body; }

// A body of `bytes` bytes of wrappable lines, its last line `last`.
inline std::string big_body(std::size_t bytes, const std::string& last = "THE END") {
  std::string body;
  const std::string line = "The quick brown fox jumps over the lazy dog, again and again and again.\n";
  while (body.size() < bytes) body += line;
  return body + last + "\n";
}

// A temporary file of a delivery, as ptk-receive names it, hidden on the
// host and never a message name: ".ptk-receive-PID-N.tmp".
inline bool temporary_name(const std::string& name) {
  const std::string opening = ".ptk-receive-", ending = ".tmp";
  if (!name.starts_with(opening) || !name.ends_with(ending) || name.size() <= opening.size() + ending.size())
    return false;
  const std::string middle = name.substr(opening.size(), name.size() - opening.size() - ending.size());
  const std::size_t dash = middle.find('-');
  const auto digits = [](const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
  };
  return dash != std::string::npos && digits(middle.substr(0, dash)) && digits(middle.substr(dash + 1));
}

// Whether `bytes` is a whole message of this board for user 1: the header,
// the text after it ended by its one NUL, holding `last` just before it.
inline ::testing::AssertionResult whole_message(const std::string& bytes, const std::string& last) {
  if (bytes.size() < netmail::kTextStart + 1)
    return ::testing::AssertionFailure() << "only " << bytes.size() << " bytes";
  if (std::string(bytes.data() + netmail::kToUserOffset) != "1")
    return ::testing::AssertionFailure() << "toUser "
                                         << show(bytes.substr(netmail::kToUserOffset, netmail::kToUserLen));
  const std::size_t nul = bytes.find('\0', netmail::kHeaderSize);
  if (nul != bytes.size() - 1)
    return ::testing::AssertionFailure() << bytes.size() << " bytes, the text's NUL at " << nul;
  if (!bytes.ends_with(last + "\r" + std::string(1, '\0')))
    return ::testing::AssertionFailure() << "it ends " << show(bytes.substr(bytes.size() - std::min<std::size_t>(bytes.size(), 60)));
  return ::testing::AssertionSuccess();
}

// What ptk-receive says of a delivered mail whose attachments the message
// names, `n` of them (nothing for none): the sysop reads it in the mail
// server's log.
inline std::string attachments_line(std::size_t n) {
  if (n == 0) return "";
  return "ptk-receive: delivered without its " + (n == 1 ? std::string("attachment") : std::to_string(n) + " attachments") +
         ", which the message names\n";
}

class ReceiveFault : public ::testing::Test {
 protected:
  void SetUp() override {
    board::make_dir(dir_ / "NETMAIL");
    board::make_dir(dir_ / "DATA");
    config("10");
    test::spit(dir_ / "DATA/USER.LST", board::user_lst({{"SYSOP", "PAT"}, {"DARK STAR", "ROBIN"}}, 1024));
    put_mail(mail("Hello from the Internet.\n"));
  }
  void config(const std::string& max_search, const std::string& netmail = "NETMAIL\\") {
    renew(dir_ / "PTK.CFG", board::cfg(netmail, "DATA\\", max_search, "Test BBS", "1024", "500"));
  }
  void put_mail(const std::string& bytes) { renew(dir_ / "mail", bytes); }
  // A file written as a new one, never over the old one's bytes: fusefat
  // (ReceiveOnFat's disk) fails every write to a file it has cut shorter.
  static void renew(const std::string& path, const std::string& bytes) {
    std::filesystem::remove(path);
    test::spit(path, bytes);
  }
  void put_message(const std::string& name) {
    test::spit(dir_ / ("NETMAIL/" + name), board::message("G", "1", "S", "D", board::gateway_text({name})));
  }
  // One delivery of the file `mail` in the board, to the sysop.
  test::Child child(std::vector<std::string> extra = {}) const {
    test::Child c{dir_.path};
    c.args = std::move(extra);
    c.args.push_back("sysop@bbs.example");
    c.stdin_path = dir_ / "mail";
    return c;
  }
  // Runs it and checks that it told its status as a mail server reads it:
  // nothing on standard output, and on standard error nothing when the
  // mail was delivered (but the line that counts its attachments), else
  // one line naming the program.
  test::Outcome receive(const test::Child& c) {
    const test::Outcome o = test::run_program(kReceive, c);
    EXPECT_EQ(o.out, "");
    if (o.status == 0) {
      EXPECT_TRUE(o.err.empty() || (o.err.starts_with("ptk-receive: delivered without its ") &&
                                    o.err.ends_with(", which the message names\n") && o.err.find('\n') == o.err.size() - 1))
          << show(o.err);
    } else {
      EXPECT_TRUE(o.err.starts_with("ptk-receive: ") && o.err.ends_with("\n") &&
                  o.err.find('\n') == o.err.size() - 1)
          << show(o.err);
    }
    return o;
  }
  test::Outcome receive() { return receive(child()); }
  std::vector<std::string> netmail() const { return test::names_in(dir_ / "NETMAIL"); }
  // The mails THREADS.PTK of the board remembers now, and their ids.
  std::vector<threads::Delivered> remembered() const {
    cfg::Config c;
    std::snprintf(c.data_dir, sizeof c.data_dir, "%s/DATA/", dir_.path.c_str());
    const dos::Result<std::vector<threads::Delivered>> got = threads::remembered(c, std::time(nullptr));
    EXPECT_TRUE(got) << got.status().reason();
    return got ? *got : std::vector<threads::Delivered>{};
  }
  std::vector<std::string> remembered_ids() const {
    std::vector<std::string> ids;
    for (const threads::Delivered& d : remembered()) ids.push_back(d.message_id);
    return ids;
  }

  // Kills deliveries of a big mail at random moments, and checks that what
  // they leave is whole messages and temporary files, which the tosser
  // passes by while it tosses every message.  Where new names are taken
  // empty before the message is renamed onto them (`empty_names`), a kill
  // between the two may leave such an empty name, which the tosser leaves
  // too: it is addressed to nobody.
  void kill_deliveries(bool empty_names);

  test::TempDir dir_;
};

}  // namespace receive_test
