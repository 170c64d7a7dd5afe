// SPDX-License-Identifier: Apache-2.0
// Finding the WWIV user a message is addressed to, as the tosser tells it.
// The rule of the lookup is the board's (common/user_list.h); this is what
// a run shows of it and reports.
#pragma once

#include <cstdint>

#include "common/ptk_cfg.h"
#include "common/user_list.h"

namespace ptk {

using users::userrec;

// The user number `touser` is addressed to, or 0 when nobody is found (see
// users::find_user).  At debug level 1 the search is announced, at level 2
// every record examined is shown.  A USER.LST that cannot be opened or read
// is reported, unless the search says not to (--check has its own words
// for it).  Without `by_name` (USER.LST does not fit USER_REC_LEN, which the
// run has told once) a name finds nobody and nothing is read or shown.
struct Search {
  bool by_name = true;
  bool tell_list = true;
};
std::int16_t user_ok(const cfg::Config& c, std::int16_t debug, const char* touser, Search how = {});

}  // namespace ptk
