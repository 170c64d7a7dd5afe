// SPDX-License-Identifier: Apache-2.0
// setup's reading of PTK.CFG.  The tosser reads a line of 79 characters or
// more as two values (cfg::read_value); setup, which shows each line on its
// own row of the form and writes every value back on a line of its own,
// keeps such a line in one value, cut to the 79 bytes a value holds, so the
// later lines keep their places.
#pragma once

#include "common/ptk_cfg.h"

namespace setup {

// Reads one line into an 80-byte value as cfg::read_value does, except that
// when 79 bytes have been taken and none of them was the LF, the rest of
// that line, its LF included, is read and dropped.  At the end of the file
// nothing is stored and the value keeps what it held.
bool read_whole_line(dos::File& f, char* value);

// Reads the open PTK.CFG into the six values, in file order, one line each
// by read_whole_line; nothing after the sixth line is read.  Fails when
// reading fails part way.
dos::Status read_cfg_whole_lines(dos::File& f, char* const values[cfg::kLines]);

}  // namespace setup
