// SPDX-License-Identifier: Apache-2.0
// The board of the README's first run, for the tests in which a real mail
// server or fetcher runs ptk-receive: drive C: is a directory of its own,
// PTK.CFG is in C:\WWIV, the netmail in C:\FD\NETMAIL, four users, and all
// of it owned by nobody, whom the mail programs run ptk-receive as.
#pragma once

#include <string>
#include <vector>

#include "tests/outside/doc_lines.h"
#include "tests/test_support.h"

namespace test {

// A record of INTERNET.DAT as ptkview lists it.
struct Record {
  int user = -1;
  std::string text;
};

// ptkview's listing: a line "Record N at offset X: user U, B bytes", then
// the record's text as the board shows it.
std::vector<Record> records_in(const std::string& listing);

// The users of the board, as USER.LST numbers them from 1.
struct BoardUser {
  const char* alias;
  const char* real_name;
};
extern const std::vector<BoardUser> kServedUsers;

class ServedBoard {
 public:
  // Under `dir`, which everybody may enter afterwards; message numbers 1 to
  // `max_search` minus one.
  ServedBoard(const std::string& dir, const std::string& max_search);

  std::string drive() const { return drive_; }
  std::string board() const { return drive_ + "/WWIV"; }
  std::string netmail() const { return drive_ + "/FD/NETMAIL"; }
  std::string user_lst() const { return drive_ + "/WWIV/DATA/USER.LST"; }
  // A copy of ptk-receive that every user may run.
  std::string program() const { return program_; }

  // What the documentation's lines say of this board, and what a test runs
  // instead: its drive and its copy of ptk-receive.
  std::vector<InPlaceOf> in_place_of_the_sysops() const;

  // Puts a message that nobody tosses away into the netmail directory.
  void put_message(int number) const;
  // A run of PTK in the board directory, drive C: mapped.
  Outcome toss() const;
  // INTERNET.DAT's records, through ptkview.
  std::vector<Record> records() const;
  // The users whose records hold `words`, sorted.
  std::vector<int> users_with(const std::string& words) const;

 private:
  std::string drive_;
  std::string program_;
};

}  // namespace test
