// SPDX-License-Identifier: Apache-2.0
// PTK.CFG: the six lines that configure the tosser, written by setup and read
// by both programs, always in the current directory.
//
//   line 1  netmail directory     "C:\FD\NETMAIL\"
//   line 2  WWIV data directory   "C:\WWIV\DATA\"
//   line 3  maximum search        "300"
//   line 4  BBS name              "You're BBS name HERE"
//   line 5  user record length    "1024"
//   line 6  maximum users         "500"
//
// Each line is its value's bytes and CR LF; nothing else is in the file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dos_file.h"
#include "platform/status.h"

namespace cfg {

constexpr char kFileName[] = "PTK.CFG";
constexpr std::size_t kLines = 6;
// A value is held in 80 bytes: at most 79 characters and a NUL.
constexpr std::size_t kValueSize = 80;

// The defaults, in file order, without line ends.
extern const char* const kDefaults[kLines];

// The configuration as the tosser reads it: the directories and the BBS
// name as text (each still ending in its line's LF, as read), the numbers
// converted by the one decimal rule.  A line the file does not have leaves
// its text empty and its number 0.
struct Config {
  char netmail_dir[kValueSize] = {};
  char data_dir[kValueSize] = {};
  char BBS_NAME[kValueSize] = {};
  std::int16_t MAX_SEARCH = 0;
  std::int16_t USER_REC_LEN = 0;
  std::int16_t MAXUSERS = 0;
};

// Opens PTK.CFG (found case-blind) for reading in DOS text mode.
dos::Result<dos::File> open_cfg();

// Reads one line into an 80-byte value: up to and including its LF, never
// more than 79 bytes.  At the end of the file nothing is stored and the value
// keeps what it held.
bool read_value(dos::File& f, char* value);

// Reads PTK.CFG the tosser's way, one read_value() per line in file order.
// Fails when the file cannot be opened (absent: dos::absent() of the
// Status holds) or when a read of it fails; the values are then never used.
dos::Result<Config> load_config();

// Cuts a text at its first CR or LF.
void cut_line_end(char* text);

// Replaces PTK.CFG with the six values, each cut at its first LF (in place)
// and written with CR LF, by dos::replace_file: either the old file or the
// whole new one is on disk, under the name it has (ptk.cfg on a dosemu
// board).  On failure the old file is intact, but for a directory that
// could not be flushed after the new file took its place.
dos::Status write_cfg(char* const values[kLines]);

}  // namespace cfg
