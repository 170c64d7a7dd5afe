// SPDX-License-Identifier: Apache-2.0
// A WWIV 4.x board's own files as the board writes them: USER.LST of whole
// userrecs, NAMES.LST of smalrecs and CONFIG.DAT, INIT's configrec.  Each
// record is written here field by field in the order and with the sizes of
// WWIV's structs (sdk/vardec.h), so that the offsets come from the struct
// and not from the code under test; a record that does not come out at
// its struct's size throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace wwiv_board {

constexpr std::size_t kUserrecSize = 1024;    // sizeof(userrec)
constexpr std::size_t kSmalrecSize = 33;      // sizeof(smalrec)
constexpr std::size_t kConfigrecSize = 6228;  // sizeof(configrec)

// A user as the board keeps one: the texts of the userrec and some of its
// numbers; the rest as a new user's.
struct User {
  std::string name;  // the alias, in upper case as the board stores it
  std::string realname;
  std::string callsign, phone, dataphone, street, city, state, country, zipcode, pw, laston, firston, note;
  std::string macros[3];
  char sex = 'M';
  std::string email;
  std::uint8_t sl = 10, dsl = 10;
  std::uint16_t logons = 1, msgpost = 0, emailsent = 0;
  std::uint32_t daten = 0;  // when last on
  float timeon = 0;         // minutes on in all
  // A deleted user: the record left blank, the record kept with the alias
  // cleared, or the record kept whole and only the name taken out of
  // NAMES.LST (and the record marked inactive).
  enum class Gone { no, blank, alias_cleared, unlisted };
  Gone gone = Gone::no;
};

// User `k` of a board, its fields drawn from `random` as users fill them
// in: a unique alias, most with a real name, an address and phone, some
// with a note, macros, an e-mail address, a callsign.
User typical_user(int k, std::mt19937& random);

// The 1024 bytes of the userrec of `u` (a blank record for Gone::blank).
std::string userrec(const User& u);

// USER.LST: record 0 blank, then user 1, 2 and so on, each `reclen` bytes:
// the userrec cut at `reclen`, or followed by NULs up to it.
std::string user_lst(const std::vector<User>& users, std::size_t reclen);

// NAMES.LST: a smalrec for each user with an alias who is not deleted,
// sorted as the board sorts it (by name byte by byte, then by number).
std::string names_lst(const std::vector<User>& users);

// CONFIG.DAT as INIT writes it, with the data directory `datadir` (such as
// "C:\WWIV\DATA\"), the user record length and the most users.
std::string config_dat(const std::string& datadir, int userreclen, int maxusers);

}  // namespace wwiv_board
