// SPDX-License-Identifier: Apache-2.0
// The board's text is code page 437; a terminal speaks UTF-8.
#pragma once

#include <string>

#include "platform/status.h"

namespace view {

// Has the platform give the UTF-8 form of each code page 437 character 0x80
// to 0xFF (accented letters, box drawing, Greek and mathematical signs),
// once, before the first append_cp437().  Fails when the host cannot
// convert from code page 437.
dos::Status load_cp437();

// Appends the UTF-8 form of the code page 437 character `byte`, by the
// table load_cp437() made.  Bytes below 0x80 are ASCII and are appended as
// they are.
void append_cp437(std::string& out, unsigned char byte);

}  // namespace view
