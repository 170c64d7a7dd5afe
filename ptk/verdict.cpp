// SPDX-License-Identifier: Apache-2.0
#include "ptk/verdict.h"

#include "common/delivery_record.h"

namespace ptk {

dos::Result<Verdict> judge(const cfg::Config& c, dos::File& in, bool by_name, Shown& shown) {
  const msgheader header = getHeader(in);
  if (!in.status()) return in.status();
  Verdict v;
  field_text(v.from, header.fromUser, kFromUserLen);
  field_text(v.addressee, header.toUser, kToUserLen);
  field_text(v.subject, header.subject, kSubjectLen);
  field_text(v.time_day, header.dateTime, kDateTimeLen);
  shown.header(v);

  const Lookup found = user_ok(c, v.addressee, by_name, shown);
  v.unum = found.unum;
  v.list = found.list;
  v.list_failure = found.failure;
  v.vouched = found.vouched;
  v.kind = v.unum == 0 || v.list != Lookup::List::searched ? Verdict::Kind::nobody
           : !v.vouched.vouches()      ? Verdict::Kind::unvouched
           : !record::carries(v.unum) ? Verdict::Kind::cannot_carry
                                        : Verdict::Kind::deliver;
  return v;
}

}  // namespace ptk
