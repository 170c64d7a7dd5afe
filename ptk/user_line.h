// SPDX-License-Identifier: Apache-2.0
// The debug line of one user record, "\rALIAS: %s  REALN: %s USERN: %d",
// shown at level 2 for every record a lookup examines.
#pragma once

#include <cstdint>

#include "ptk/user_ok.h"

namespace ptk {

// Moves the cursor to column 1 of its row, clears the row and writes the
// line of user `unum` (in DOS text mode: an LF in a name goes out as CR LF).
void show_userrec(const userrec& u, std::int16_t unum);

}  // namespace ptk
