// SPDX-License-Identifier: Apache-2.0
// The board's text is code page 437; a Linux terminal speaks UTF-8.
#pragma once

#include <string>

namespace view {

// Appends the UTF-8 form of the code page 437 character `byte` (0x80 to
// 0xFF: accented letters, box drawing, Greek and mathematical signs).
// Bytes below 0x80 are ASCII and are appended as they are.
void append_cp437(std::string& out, unsigned char byte);

}  // namespace view
