// SPDX-License-Identifier: Apache-2.0
// Whether USER_REC_LEN is the length of the board's user records.  Read at
// another length, a record is part of another user's, and mail by name
// goes to the wrong person; so PTK and ptk-receive deliver nothing by
// name, and ptk-send sends nothing, while it is wrong.  The board knows its
// length, and says so in its own files; they are asked in this order:
//
// 1. CONFIG.DAT in the board directory (common/board_config.h), when it
//    proves its layout: a USER_REC_LEN other than its userreclen is wrong
//    beyond doubt.  A MAXUSERS below its maxusers is told besides: the
//    users above it are never found by name.
// 2. NAMES.LST in the data directory (common/names_list.h): a length at
//    which USER.LST's record N does not hold the alias NAMES.LST gives
//    number N is wrong.
// 3. Only where neither shows it (no CONFIG.DAT that proves its layout, no
//    NAMES.LST with a name in it), the shape of USER.LST
//    (common/user_list_shape.h), which calls a length wrong only when it
//    shows another beyond doubt.
#pragma once

#include <cstdint>
#include <string>

#include "common/board_config.h"
#include "common/names_list.h"
#include "common/ptk_cfg.h"
#include "common/user_list_shape.h"

namespace users {

struct RecordLength {
  std::int16_t configured = 0;  // USER_REC_LEN
  board_config::ConfigDat config;
  NamesSample names;
  bool shape_weighed = false;  // neither file decides, and the shape was looked at
  Shape shape;
  enum class Wrong { no, by_config, by_names, by_shape };
  Wrong wrong = Wrong::no;
  bool maxusers_below = false;  // MAXUSERS in PTK.CFG is below CONFIG.DAT's
};

// Asks the board's files about the configuration `c` (its directories'
// line ends cut).  Costs a read of CONFIG.DAT, a sample of NAMES.LST and,
// where they do not decide, one read of USER.LST.
RecordLength weigh_record_length(const cfg::Config& c);

// Why USER_REC_LEN is wrong, for a sentence of a program's own: "USER_REC_LEN
// in PTK.CFG is 512, but the board's CONFIG.DAT says 1024".
std::string wrong_reason(const RecordLength& r);

// The sentence that tells it, without line breaks: the reason, then
// ": nothing is delivered by name until USER_REC_LEN in PTK.CFG is right."
std::string wrong_text(const RecordLength& r);

// The sentence that tells a MAXUSERS below the board's, without line breaks.
// "MAXUSERS in PTK.CFG is 100, but the board's CONFIG.DAT says 500: users
// 100 and above are never found by name, and mail to them by name waits."
std::string maxusers_text(const cfg::Config& c, const RecordLength& r);

}  // namespace users
