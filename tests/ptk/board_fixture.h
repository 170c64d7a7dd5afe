// SPDX-License-Identifier: Apache-2.0
// A board in a fresh temporary directory for whole runs of PTK: PTK.CFG
// with the directories NETMAIL\ and DATA\, users and messages made by the
// test itself.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ptk/intent_note.h"
#include "tests/oracle/expected_record.h"
#include "tests/test_programs.h"
#include "tests/test_support.h"
#include "tools/board_maker.h"
#include "tools/records.h"

namespace test {

inline const std::string kSearching = "\r\n\rSearching the user record for a match...\r\n\r";

inline std::string exporting(int msg, int user) {
  return "\r\n\rEXPORTING NETMAIL " + std::to_string(msg) + ".MSG to WWIV user number " + std::to_string(user) +
         "\r\n\r";
}

// The record a message with `body` (its bytes from offset 190, as
// board::message takes them) from `from` must be delivered as, for `user`.
inline std::string delivery(int user, const std::string& from = "Gateway",
                            const std::string& body = board::gateway_text({"Hello"})) {
  return oracle::expected_record(user, from, oracle::converted_text(body.size() > 28 ? body.substr(28) : ""));
}

// The records a board's messages must be delivered as, each with the
// number of its message.
using Expected = std::map<std::string, int, std::less<>>;

// INTERNET.DAT read back against them: how many times each message's record
// is there whole, how many records are none of them (`foreign`), and the
// bytes after the last whole record (`trailing`).  A record is a user byte,
// then the bytes up to and including the next NUL.
struct Tally {
  std::map<int, int> times;
  int foreign = 0;
  std::string trailing;
};

inline Tally tally(const std::string& dat, const Expected& expected) {
  Tally t;
  for (std::size_t at = 0; at < dat.size();) {
    const std::size_t nul = dat.find('\0', at + 1);
    if (nul == std::string::npos) {
      t.trailing = dat.substr(at);
      break;
    }
    const auto found = expected.find(std::string_view(dat).substr(at, nul + 1 - at));
    if (found == expected.end()) {
      ++t.foreign;
    } else {
      ++t.times[found->second];
    }
    at = nul + 1;
  }
  return t;
}

class Board : public ::testing::Test {
 protected:
  void SetUp() override {
    board::make_dir(dir_ / "NETMAIL");
    board::make_dir(dir_ / "DATA");
    config("10");
  }
  void config(const std::string& max_search, const std::string& maxusers = "500",
              const std::string& netmail = "NETMAIL\\", const std::string& data = "DATA\\",
              const std::string& urlen = "1024") {
    test::spit(dir_ / "PTK.CFG", board::cfg(netmail, data, max_search, "Test BBS", urlen, maxusers));
  }
  void users(const std::vector<board::User>& list) {
    test::spit(dir_ / "DATA/USER.LST", board::user_lst(list, 1024));
  }
  void msg(int n, const std::string& to, const std::string& from = "Gateway",
           const std::string& body = board::gateway_text({"Hello"})) {
    test::spit(dir_ / ("NETMAIL/" + std::to_string(n) + ".MSG"), board::message(from, to, "Subj", "Date", body));
  }
  test::Outcome run(const std::vector<std::string>& args = {}, const std::vector<std::string>& env = {}) {
    return test::run_ptk({dir_.path, args, env, -1, as_nobody_});
  }
  // From here on the board is open to all and runs go as nobody when root,
  // so that the permissions a test takes away really count.
  void permissions_matter() {
    if (!test::permissions_count()) GTEST_SKIP() << "cannot drop root here";
    test::open_to_all(dir_.path);
    as_nobody_ = true;
  }
  std::vector<std::string> netmail() { return test::names_in(dir_ / "NETMAIL"); }
  // How many notes in DATA/INTENT.PTK say a record is on its way: none
  // once a run has ended on its own, whatever it did.
  int pending_notes() {
    const std::string path = dir_ / "DATA/INTENT.PTK";
    const std::string notes = test::exists(path) ? test::slurp(path) : "";
    int n = 0;
    for (std::size_t at = 0; at + ptk::kNoteSize <= notes.size(); at += ptk::kNoteSize)
      if (const auto note = ptk::decode_note(notes.data() + at); note && note->intent.message != 0) ++n;
    return n;
  }
  std::string delivered() { return test::exists(dir_ / "DATA/INTERNET.DAT") ? test::slurp(dir_ / "DATA/INTERNET.DAT") : ""; }

  test::TempDir dir_;
  bool as_nobody_ = false;
};

}  // namespace test
