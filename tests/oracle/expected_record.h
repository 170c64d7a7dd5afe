// SPDX-License-Identifier: Apache-2.0
// What the tosser must write into INTERNET.DAT for a delivered message,
// stated once for the tests and the fuzz targets.  The bytes are written out
// here as they must stand on disk, not taken from the tosser's constants, so
// that a fault in those shows.
#pragma once

#include <string>

namespace oracle {

// A message's text as its record carries it.  `message_text` is the
// message's bytes from offset 218 to the end of the file.  A CR comes out as
// CR CR LF; an LF, a NUL and 0x01 each as CR LF; every other byte as it is.
std::string converted_text(const std::string& message_text);

// One whole delivery record:
//   the low byte of `user`,
//   "\x03" "1Your mail from \x03" "4", `sender`, "\x03" "1 has arrived via INTERNET.\r\n\r",
//   "\x03" "2", 78 dashes, "\x03" "0",
//   `text` as it stands on disk (converted_text of the message's text),
//   "\x03" "7\r\n\r---Postwick mail tosser by the PTK developers\x03" "0\r\n\r",
//   one NUL.
// The notice is written in DOS text mode, so an LF in `sender` lands as CR LF.
std::string expected_record(int user, const std::string& sender, const std::string& text);

}  // namespace oracle
