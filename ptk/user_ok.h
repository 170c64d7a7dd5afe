// SPDX-License-Identifier: Apache-2.0
// Finding the WWIV user a message is addressed to, as the tosser looks.
// The rule of the lookup is the board's (common/user_list.h); this is what
// the tosser asks of it, and what it finds: the user, nobody, or the
// reason USER.LST could not be searched.  It shows nothing itself: the
// caller's Watch sees the search as it goes.
#pragma once

#include <cstdint>

#include "common/names_list.h"
#include "common/ptk_cfg.h"
#include "common/user_list.h"
#include "platform/status.h"

namespace ptk {

using users::userrec;

struct Lookup {
  std::int16_t unum = 0;  // the user, or 0 when nobody is found (with names_not_read, the one found, who waits)
  // Whether USER.LST could be searched, when the addressee is a name: a
  // list that cannot be opened, or that fails to read part way (which ends
  // the search like its end), finds nobody, and the sysop must hear why;
  // so does a user found (`unum`) whom the board's NAMES.LST could not be
  // asked about, who is then no user to deliver to.
  enum class List { searched, not_opened, not_read, names_not_read };
  List list = List::searched;
  dos::Status failure;  // why, when it could not
  // What NAMES.LST says of a user found by name (users::vouch_for); one it
  // does not vouch for is no user to deliver to.
  users::Vouched vouched;
};

// The user `touser` is addressed to (see users::find_user): a number at
// once, without USER.LST, else the search by name, which `watch` sees as
// it goes, and what NAMES.LST says of the user it finds.  Without
// `by_name` (USER_REC_LEN is wrong, which the run has told once) a name
// finds nobody and nothing is read.
Lookup user_ok(const cfg::Config& c, const char* touser, bool by_name, users::Watch& watch);

}  // namespace ptk
