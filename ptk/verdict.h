// SPDX-License-Identifier: Apache-2.0
// What a run does with one message: its header read, its addressee looked
// up.  The run and --check both decide by this.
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
    nobody,        // no user of that name or number: the message waits
    cannot_carry,  // user `unum` is outside 1 to 255, which a record cannot carry
  };
  Kind kind = Kind::nobody;
  std::int16_t unum = 0;
  char from[kFromUserLen + 1] = {};
  char addressee[kToUserLen + 1] = {};  // the header's toUser, as text
};

// Reads the header of the open message `in` (which then stands at byte
// 190) and looks its addressee up the way `how` says (see user_ok); at
// level 2 the header is shown.  Fails when the header cannot be read.
dos::Result<Verdict> judge(const cfg::Config& c, std::int16_t debug, dos::File& in, Search how = {});

}  // namespace ptk
