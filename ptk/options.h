// SPDX-License-Identifier: Apache-2.0
// PTK's command line.  The board's switch is the first argument that is
// not one of our long options: its second character D or d switches
// debugging on, its third is the level (/D, -d2).  Long options come
// anywhere before or after it.
#pragma once

#include <cstdint>

#include "common/command_line.h"
#include "ptk/fido_text.h"

namespace ptk {

struct Options {
  cli::Asked asked;    // to run, or --help, --version, or the refusal
  bool check = false;  // --check
  std::int16_t debug = 0;
  TextMode text = TextMode::gateway;  // --text
};

// The debug level that the board's switch asks for, or 0 without one.
std::int16_t debug_level(const char* arg);

// Reads the command line in the DOS manners (common/command_line.h).
// --drive X=DIR maps the drive at once.
// --text=gateway or --text=fido says how the messages' text is carried.
Options read_options(int argc, const char* const* argv);

// The usage text of --help.
extern const char kUsage[];

// PTK as its command line names it.
extern const cli::Program kProgram;

}  // namespace ptk
