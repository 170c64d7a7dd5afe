// SPDX-License-Identifier: Apache-2.0
// What a run does with one message: its header read, its addressee looked
// up.  The run and --check both decide by this; neither the decision nor
// the lookup prints: what the driver shows while the search runs (the
// header, then the search at the debug levels) it shows through the
// Shown it hands in, in that order.
#pragma once

#include <cstdint>

#include "common/ptk_cfg.h"
#include "platform/dos_file.h"
#include "platform/status.h"
#include "ptk/msg_header.h"
#include "ptk/user_ok.h"

namespace ptk {

struct Verdict {
  enum class Kind {
    deliver,       // to user `unum`
    nobody,        // no user of that name or number (or USER.LST could not be searched): the message waits
    cannot_carry,  // user `unum` is one a record cannot carry (record::carries): the message waits
    unvouched,     // found by name in record `unum`, which NAMES.LST does not give that user: the message waits
  };
  Kind kind = Kind::nobody;
  std::int16_t unum = 0;
  Lookup::List list = Lookup::List::searched;  // whether USER.LST could be searched, and
  dos::Status list_failure;                    // why not
  users::Vouched vouched;                      // what NAMES.LST said of the user found by name
  char from[kFromUserLen + 1] = {};
  char addressee[kToUserLen + 1] = {};  // the header's toUser, as text
  char subject[kSubjectLen + 1] = {};
  char time_day[kDateTimeLen + 1] = {};
};

// What the driver shows of a message while it is judged: its header, as
// soon as it is read and before the lookup, then the search as it goes
// (users::Watch).  This one shows nothing.
class Shown : public users::Watch {
 public:
  virtual void header(const Verdict&) {}
};

// Reads the header of the open message `in` (which then stands at byte
// 190) and looks its addressee up (user_ok, by name only when `by_name`).
// Fails when the header cannot be read.
dos::Result<Verdict> judge(const cfg::Config& c, dos::File& in, bool by_name, Shown& shown);

}  // namespace ptk
