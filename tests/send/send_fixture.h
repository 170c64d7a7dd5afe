// SPDX-License-Identifier: Apache-2.0
// A board in a fresh temporary directory for whole runs of ptk-send: PTK.CFG,
// USER.LST, NETWORKS.DAT naming WWIVnet (WWIVNET\, node 7) and FILEnet
// (NET\, node 1), the Internet gateway's network, a
// stand-in for the mail server's sendmail that keeps each mail it is handed
// (its arguments and its bytes) and ends with the status the test gives it,
// and the mails read back with GMime.
#pragma once

#include <gmime/gmime.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/send/packet_builder.h"
#include "tests/test_support.h"

namespace send_test {

inline const std::string kSend = PTK_SEND_BINARY;
inline const std::string kDomain = "bbs.example.org";
// When the sample packets' file was written: a minute after the board's
// clock showed BoardClock{}, the host's zone (and so the board's) UTC.
inline const std::int64_t kFileTime = clock_as_utc(BoardClock{}) + 60;

// Gives the file at `path` the modification time `written` (Unix seconds).
void set_written(const std::string& path, std::int64_t written);

// One mail as the stand-in kept it.
struct Kept {
  std::vector<std::string> args;  // after the program's name
  std::string bytes;
  std::string signals;  // its SigIgn: and SigBlk: lines of /proc/PID/status, as it started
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

  // NET\S32767.NET holds `bytes`, written at `written`.
  void outbound(const std::string& bytes, std::int64_t written = kFileTime) { packet_file(net("S32767.NET"), bytes, written); }
  // The file at `path` holds `bytes`, written at `written`.
  void packet_file(const std::string& path, const std::string& bytes, std::int64_t written = kFileTime) const {
    test::spit(path, bytes);
    set_written(path, written);
  }
  // The stand-in ends with `status`, saying `words` on standard error when
  // it is not 0.
  void sendmail_status(int status, const std::string& words = "5.1.1 mailbox unavailable");
  // The stand-in, having kept the mail, does `what`: "SIGKILL" (or another
  // signal) to itself, "hang" (waits for ever for a child, whose pid it
  // writes into the file hung), or an exit status.
  void sendmail_does(const std::string& what, const std::string& words = "4.3.0 try later");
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
