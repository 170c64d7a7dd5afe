// One run of the tosser: debug level, PTK.CFG, then the scan of the netmail
// directory by message number, delivering each message whose addressee is a
// WWIV user.
#pragma once

#include "ptk/run_state.h"

namespace ptk {

// The debug level that the first argument asks for (its second character D
// or d, its third the level), or 0 without one.
std::int16_t debug_level(int argc, const char* const* argv);

// Reads PTK.CFG into the run and converts the numbers.  False when it cannot
// be opened.
bool load_config(Run& r);

// The whole run; returns the exit status (0 at its end, 1 on a failure).
int run(Run& r, int argc, const char* const* argv);

}  // namespace ptk
