// The state of one tosser run: the configuration, the current message and
// the streams, shared by the steps of the run as the board's tosser kept them.
#pragma once

#include <cstdint>
#include <sys/types.h>

#include "common/ptk_cfg.h"
#include "platform/dos_file.h"
#include "ptk/msg_header.h"

namespace ptk {

constexpr std::size_t kTextSize = cfg::kValueSize;  // 80-byte texts
// Longest directories whose paths fit an 80-byte buffer: 70 + "32767.MSG",
// and 67 + "INTERNET.DAT".
constexpr std::size_t kMaxNetmailDir = 70;
constexpr std::size_t kMaxDataDir = 67;

struct Run {
  std::int16_t debug = 0;
  char netmail_dir[kTextSize] = {};
  char data_dir[kTextSize] = {};
  char BBS_NAME[kTextSize] = {};
  std::int16_t MAX_SEARCH = 0;
  std::int16_t USER_REC_LEN = 0;
  std::int16_t MAXUSERS = 0;

  std::int16_t x = 0;  // the current message number
  char fn[kTextSize] = {};
  char buffer[kTextSize] = {};
  char temp[kTextSize] = {};
  char from[kFromUserLen + 1] = {};
  char subject[kSubjectLen + 1] = {};
  char time_day[kDateTimeLen + 1] = {};
  msgheader header = {};

  dos::FilePtr in;   // PTK.CFG, then the current message file
  dos::FilePtr out;  // INTERNET.DAT while one record is written
  std::int16_t unum = 0;
  std::int16_t ok = 0;

  off_t record_start = 0;  // length of INTERNET.DAT before the current record
};

}  // namespace ptk
