// SPDX-License-Identifier: Apache-2.0
// setup: the console form on which a sysop edits PTK.CFG.
//
// One pass, no way back: a banner, the six values loaded from PTK.CFG (the
// defaults when it is missing), a form that shows each value and takes a
// replacement for it, and PTK.CFG written anew.  Nothing is converted or
// checked; the numbers stay text from load to save.
#pragma once

#include <cstddef>
#include <string>

#include "common/ptk_cfg.h"
#include "platform/status.h"

namespace setup {

// 79 characters and a NUL.
constexpr std::size_t kBufSize = 80;

// The whole state of a run, zero-filled (every value empty) at the start.
// A value read from PTK.CFG still ends with the LF of its line until the
// save; a default or a typed answer has none.
struct State {
  char netmail[kBufSize];    // line 1: the FrontDoor netmail directory
  char data[kBufSize];       // line 2: the WWIV data directory
  char maxsearch[kBufSize];  // line 3: the maximum search threshold
  char bbsname[kBufSize];    // line 4: the BBS name
  char urlen[kBufSize];      // line 5: the length of a WWIV user record
  char maxusers[kBufSize];   // line 6: the maximum number of users
  char temp[kBufSize];       // the answer being read
};

extern State info;

// The six values of `info` in the order of the lines of PTK.CFG.
extern char* const file_order[cfg::kLines];

// Reads PTK.CFG (found case-blind) into the six values, a line each, by
// read_whole_line.  True when it was read, false when there is no PTK.CFG
// (the values are then untouched); fails when one is there but cannot be
// opened (a permission, a directory) or reading it fails part way.
dos::Result<bool> load_info();

// Sets the six values to the defaults, without line ends.
void load_defaults();

// The form: clears the screen and, field by field, shows the prompt with the
// current value and reads an answer at column 5 of the field's answer row.
// An answer of two characters or more replaces the value.
void change_info();

// Writes the six values to PTK.CFG, each cut at its first LF.  When that
// fails, says so and why; the old file stays.
dos::Status save_info();

// After a good save: reads PTK.CFG back as PTK does and checks its values
// as PTK does (cfg::value_refusal; the drives and directories are the
// run's to check), then against the board's CONFIG.DAT
// (board_disagreements).  When a run would refuse them, or the board's
// files disagree, says what and why and returns false; the file stays as
// saved.
bool check_saved();

// Zeroes the first 79 bytes of the answer buffer.
void clr_temp();

// Tells the user that something failed: on standard output, and on the
// error output as well when standard output is not the terminal.
void tell_failure(const std::string& what);

}  // namespace setup
