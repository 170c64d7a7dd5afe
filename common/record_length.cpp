// SPDX-License-Identifier: Apache-2.0
#include "common/record_length.h"

namespace users {

RecordLength weigh_record_length(const cfg::Config& c) {
  RecordLength r;
  r.configured = c.USER_REC_LEN;
  r.config = board_config::read_config_dat(c);
  r.names = sample_names(c);
  if (r.config.proven) {
    if (r.config.userreclen != c.USER_REC_LEN) r.wrong = RecordLength::Wrong::by_config;
    r.maxusers_below = c.MAXUSERS >= 0 && static_cast<std::uint16_t>(c.MAXUSERS) < r.config.maxusers;
  }
  if (r.wrong == RecordLength::Wrong::no && r.names.wrong()) r.wrong = RecordLength::Wrong::by_names;
  if (!r.config.proven && !r.names.used()) {
    r.shape_weighed = true;
    r.shape = look_at_list(c);
    if (r.shape.misfit) r.wrong = RecordLength::Wrong::by_shape;
  }
  return r;
}

std::string wrong_reason(const RecordLength& r) {
  const std::string urlen = "USER_REC_LEN in PTK.CFG is " + std::to_string(r.configured);
  switch (r.wrong) {
    case RecordLength::Wrong::by_config:
      return urlen + ", but the board's CONFIG.DAT says " + std::to_string(r.config.userreclen);
    case RecordLength::Wrong::by_names:
      return urlen + ", but at that length " + std::to_string(r.names.checked - r.names.found) + " of the " +
             std::to_string(r.names.checked) + " users looked up in the board's NAMES.LST are not in their records of "
             "USER.LST (" + r.names.missing + ", number " + std::to_string(r.names.missing_number) + ", among them)";
    case RecordLength::Wrong::by_shape:
      return misfit_reason(r.shape);
    case RecordLength::Wrong::no:
      break;
  }
  return {};
}

std::string wrong_text(const RecordLength& r) {
  return wrong_reason(r) + ": nothing is delivered by name until USER_REC_LEN in PTK.CFG is right.";
}

std::string maxusers_text(const cfg::Config& c, const RecordLength& r) {
  return "MAXUSERS in PTK.CFG is " + std::to_string(c.MAXUSERS) + ", but the board's CONFIG.DAT says " +
         std::to_string(r.config.maxusers) + ": users " + std::to_string(c.MAXUSERS) +
         " and above are never found by name, and mail to them by name waits.";
}

}  // namespace users
