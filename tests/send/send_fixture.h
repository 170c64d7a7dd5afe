// SPDX-License-Identifier: Apache-2.0
// A board in a fresh temporary directory for whole runs of ptk-send: PTK.CFG,
// USER.LST, NETWORKS.DAT naming the network directory NET\ and node 1, a
// stand-in for the mail server's sendmail that keeps each mail it is handed
// (its arguments and its bytes) and ends with the status the test gives it,
// and the mails read back with GMime.
#pragma once

#include <gmime/gmime.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/send/packet_builder.h"
#include "tests/test_support.h"

namespace send_test {

inline const std::string kSend = PTK_SEND_BINARY;
inline const std::string kDomain = "bbs.example.org";

// One mail as the stand-in kept it.
struct Kept {
  std::vector<std::string> args;  // after the program's name
  std::string bytes;
};

// A mail read back by GMime.
struct ReadBack {
  std::string from_name, from_address, to, subject;  // decoded
  std::string raw_subject, date, message_id, in_reply_to, references, mime_version, content_type, encoding;
  std::string text;  // the body decoded, UTF-8, lines ending in LF
};
ReadBack read_back(const std::string& bytes);

// The text of a format=flowed body as its reader shows it: soft breaks
// joined, space-stuffing taken off.
std::string unflowed(const std::string& text);

class SendBoard : public ::testing::Test {
 protected:
  void SetUp() override;

  // NET\S32767.NET holds `bytes`.
  void outbound(const std::string& bytes) { test::spit(dir_ / "NET/S32767.NET", bytes); }
  // The stand-in ends with `status`, saying `words` on standard error when
  // it is not 0.
  void sendmail_status(int status, const std::string& words = "5.1.1 mailbox unavailable");
  std::string sendmail() const { return dir_ / "sendmail"; }
  test::Child child(std::vector<std::string> args = {}) const;
  test::Outcome run(std::vector<std::string> args = {}) const { return test::run_program(kSend, child(std::move(args))); }
  // What the stand-in was handed, in order.
  std::vector<Kept> kept() const;
  std::string net(const std::string& name) const { return dir_ / ("NET/" + name); }
  std::vector<std::string> netmail() const { return test::names_in(dir_ / "NETMAIL"); }

  test::TempDir dir_;
};

}  // namespace send_test
