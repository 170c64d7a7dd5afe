// SPDX-License-Identifier: Apache-2.0
#include "ptk/verdict.h"

#include "platform/dos_stdout.h"
#include "ptk/user_ok.h"

namespace ptk {

dos::Result<Verdict> judge(const cfg::Config& c, std::int16_t debug, dos::File& in, Search how) {
  const msgheader header = getHeader(in);
  if (!in.status()) return in.status();
  Verdict v;
  char subject[kSubjectLen + 1], time_day[kDateTimeLen + 1];
  field_text(v.from, header.fromUser, kFromUserLen);
  field_text(v.addressee, header.toUser, kToUserLen);
  field_text(subject, header.subject, kSubjectLen);
  field_text(time_day, header.dateTime, kDateTimeLen);
  if (debug >= 2)
    dos::out_printf("\n\rSUBJECT:%s\n\rTOUSER:%s\n\rFROMUSER:%s\n\rTIME:%s\n\r", subject, v.addressee, v.from, time_day);

  v.unum = user_ok(c, debug, v.addressee, how);
  // The record carries the user in one byte: anyone else would reach the
  // wrong mailbox (-3 would land with user 253), so the message waits.
  v.kind = v.unum == 0                    ? Verdict::Kind::nobody
           : v.unum < 1 || v.unum > 255 ? Verdict::Kind::cannot_carry
                                          : Verdict::Kind::deliver;
  return v;
}

}  // namespace ptk
