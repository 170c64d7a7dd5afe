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
#include <string>

#include "platform/dos_file.h"

namespace cfg {

constexpr char kFileName[] = "PTK.CFG";
constexpr std::size_t kLines = 6;
// A value is held in 80 bytes: at most 79 characters and a NUL.
constexpr std::size_t kValueSize = 80;

// The defaults, in file order, without line ends.
extern const char* const kDefaults[kLines];

// Opens PTK.CFG (found case-blind) for reading in DOS text mode; null when it
// cannot be opened.
dos::FilePtr open_cfg();

// Reads one line into an 80-byte value: up to and including its LF, never
// more than 79 bytes.  At the end of the file nothing is stored and the value
// keeps what it held.
bool read_value(dos::File& f, char* value);

// Cuts a text at its first CR or LF.
void cut_line_end(char* text);

// Replaces PTK.CFG with the six values, each cut at its first LF (in place)
// and written with CR LF.  The new file is written beside the old one and
// renamed over it, so either the old file or the whole new one is on disk.
// An existing PTK.CFG keeps the name it has (ptk.cfg on a dosemu board).
// On failure returns false with the reason in `why`; the old file is intact.
bool write_cfg(char* const values[kLines], std::string& why);

}  // namespace cfg
