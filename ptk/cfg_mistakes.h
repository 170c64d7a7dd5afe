// SPDX-License-Identifier: Apache-2.0
// What the tosser's reading of PTK.CFG does to the lines of a hand edit
// that look like something else, for ptk --check to tell with their line
// numbers: a number line with text after its digits ("3OO" is 3), a number
// too big for 16 bits, a directory with blanks after its backslash, a line
// too long for one value, a file of fewer than six lines, a UTF-8 byte
// order mark in front of the first.  The run reads
// the file exactly as always; this only tells what that reading makes.
#pragma once

#include <string>
#include <vector>

namespace ptk {

// One sentence per mistake, each beginning with the line it is on; none
// when PTK.CFG reads as it looks, or cannot be opened.
std::vector<std::string> cfg_mistakes();

}  // namespace ptk
