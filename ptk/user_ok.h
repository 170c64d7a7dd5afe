// SPDX-License-Identifier: Apache-2.0
// Finding the WWIV user a message is addressed to.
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

#include "common/ptk_cfg.h"

namespace ptk {

constexpr std::size_t kNameLen = 31;
constexpr std::size_t kRealNameLen = 21;
constexpr std::size_t kNameOffset = 0;
constexpr std::size_t kRealNameOffset = kNameOffset + kNameLen;
constexpr std::size_t kUserRecSize = kRealNameOffset + kRealNameLen;

struct userrec {
  std::uint8_t name[kNameLen];
  std::uint8_t realname[kRealNameLen];
};
static_assert(sizeof(userrec) == 52 && kUserRecSize == 52, "a userrec is 52 bytes");

// Decodes the 52 bytes of a userrec.
userrec decode_userrec(const std::uint8_t* bytes);

// The userrec of user `unum` in USER.LST, read anew.
dos::Result<userrec> read_userrec(const cfg::Config& c, std::int16_t unum);

// The user number `touser` is addressed to, or 0 when nobody is found.  An
// addressee that begins with a non-zero number is that user number at once.
// Otherwise, with its dots as blanks and in lower case, it is compared with
// each alias and real name of USER.LST in the data directory, from user 1
// up to MAXUSERS - 1 or the end of the list.  At debug level 1 the search
// is announced, at level 2 every record examined is shown.
std::int16_t user_ok(const cfg::Config& c, std::int16_t debug, const char* touser);

}  // namespace ptk
