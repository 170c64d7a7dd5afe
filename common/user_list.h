// SPDX-License-Identifier: Apache-2.0
// The board's users, as USER.LST in the WWIV data directory holds them, and
// the lookup of an addressee among them.
//
// USER.LST is a file of fixed-length user records, USER_REC_LEN bytes each,
// record k belonging to user k (record 0 is never examined).  Each record
// begins with a userrec:
//
//   offset  size  field
//        0    31  name       the alias, ended by its first NUL
//       31    21  realname   the real name, ended by its first NUL
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/ptk_cfg.h"
#include "platform/dos_file.h"
#include "platform/status.h"

namespace users {

constexpr std::size_t kNameLen = 31;
constexpr std::size_t kRealNameLen = 21;
constexpr std::size_t kNameOffset = 0;
constexpr std::size_t kRealNameOffset = kNameOffset + kNameLen;
constexpr std::size_t kUserRecSize = kRealNameOffset + kRealNameLen;
// The most of an addressee the lookup compares: a message's toUser field.
constexpr std::size_t kAddresseeLen = 36;

struct userrec {
  std::uint8_t name[kNameLen];
  std::uint8_t realname[kRealNameLen];
};
static_assert(sizeof(userrec) == 52 && kUserRecSize == 52, "a userrec is 52 bytes");

// Decodes the 52 bytes of a userrec.
userrec decode_userrec(const std::uint8_t* bytes);

// The alias of `u`, up to its first NUL.
std::string alias_of(const userrec& u);

// The userrec of user `unum` in USER.LST, read anew; or in `list`, the
// list already open.
dos::Result<userrec> read_userrec(const cfg::Config& c, std::int16_t unum);
dos::Result<userrec> read_userrec(const cfg::Config& c, const dos::File& list, std::int16_t unum);

// Whether USER.LST holds user `unum`: below MAXUSERS and with a record
// that the list reaches.  Fails when the list cannot be opened, measured
// or read (a byte of the record, or of the list when it is shorter): a
// list that cannot be read is never one without that user.
dos::Result<bool> holds_user(const cfg::Config& c, std::int16_t unum);

// What a caller sees of a search as it goes (the tosser shows it at its
// debug levels).  examined() is called for every record only when
// wants_records() says so.
class Watch {
 public:
  virtual ~Watch() = default;
  virtual void searching() {}  // USER.LST is open; the search begins
  virtual bool wants_records() const { return false; }
  virtual void examined(const userrec&, std::int16_t /*unum*/) {}
};

// USER.LST of the data directory of `c`, open for reading.
dos::Result<dos::File> open_list(const cfg::Config& c);

// The user whose alias or real name is `touser`, in the open list `list`:
// its first 36 characters with dots as blanks and in lower case are
// compared with each alias and real name, from user 1 up to MAXUSERS - 1
// or the end of the list; 0 when nobody has that name.  Fails when a read
// of the list fails, which ends the search.
dos::Result<std::int16_t> search_list(const cfg::Config& c, dos::File& list, const char* touser, Watch& watch);

// The user `touser` is addressed to.  An addressee that begins with a
// non-zero number is that user number at once, and USER.LST is not opened;
// any other is searched for by name (search_list).  0 when nobody is found.
// Fails when USER.LST cannot be opened or read: that is never "nobody".
dos::Result<std::int16_t> find_user(const cfg::Config& c, const char* touser, Watch& watch);

}  // namespace users
