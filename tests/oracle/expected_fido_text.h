// SPDX-License-Identifier: Apache-2.0
// What the record carries of a message a FidoNet tosser wrote (--text=fido),
// stated once for the tests and the fuzz targets, as a plain model written
// apart from the tosser's code.
#pragma once

#include <optional>
#include <string>

namespace oracle {

// The record text of a message whose bytes from offset 190 on are `message`:
// the text up to its first NUL, cut into lines at CR, LF and CR LF; the
// lines that begin with 0x01 or "SEEN-BY:" dropped and then the empty lines
// at the end; each line left as converted_text gives it with a CR after it.
// The first ^ACHRS line names the character set: CP437 and IBMPC, a name
// not known, or none, leave the bytes as they are; ASCII makes each byte
// above 0x7F a '?'; the other known sets leave ASCII as it is, and of a
// text in one of them with any other byte in a line kept the model cannot
// tell (nullopt).
std::optional<std::string> fido_text(const std::string& message);

}  // namespace oracle
