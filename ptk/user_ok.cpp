// SPDX-License-Identifier: Apache-2.0
#include "ptk/user_ok.h"

#include "common/decimal.h"

namespace ptk {

Lookup user_ok(const cfg::Config& c, const char* touser, bool by_name, users::Watch& watch) {
  Lookup found;
  if (const std::int16_t number = decimal::to_int16(touser); number != 0) {
    found.unum = number;
    return found;
  }
  if (!by_name) return found;
  dos::Result<dos::File> list = users::open_list(c);
  if (!list) {
    found.list = Lookup::List::not_opened;
    found.failure = list.status();
    return found;
  }
  const dos::Result<std::int16_t> unum = users::search_list(c, *list, touser, watch);
  if (!unum) {
    found.list = Lookup::List::not_read;
    found.failure = unum.status();
    return found;
  }
  found.unum = *unum;
  if (found.unum == 0) return found;
  const dos::Result<users::Vouched> vouched = users::vouch_for(c, found.unum, &*list);
  if (!vouched) {
    found.list = Lookup::List::names_not_read;
    found.failure = vouched.status();
    return found;
  }
  found.vouched = *vouched;
  return found;
}

}  // namespace ptk
