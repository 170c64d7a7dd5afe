// setup's reading of PTK.CFG.  The tosser reads a line of 79 characters or
// more as two values (read_value); setup, which shows each line on its own
// row of the form and writes every value back on a line of its own, keeps
// such a line in one value, cut to the 79 bytes a value holds, so the later
// lines keep their places.
#pragma once

#include <string>

#include "common/ptk_cfg.h"

namespace cfg {

// Reads one line into an 80-byte value as read_value does, except that when
// 79 bytes have been taken and none of them was the LF, the rest of that
// line, its LF included, is read and dropped.  At the end of the file nothing
// is stored and the value keeps what it held.
bool read_whole_line(dos::File& f, char* value);

enum class Load { read, missing, failed };

// Reads PTK.CFG (found case-blind) into the six values, in file order, one
// line each by read_whole_line; nothing after the sixth line is read.
// `missing` when the file cannot be opened (nothing is read); `failed`, with
// the reason in `why`, when reading it fails part way.
Load read_cfg_whole_lines(char* const values[kLines], std::string& why);

}  // namespace cfg
