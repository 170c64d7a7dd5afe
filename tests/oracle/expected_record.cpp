// SPDX-License-Identifier: Apache-2.0
#include "tests/oracle/expected_record.h"

namespace oracle {

// Builds the expected bytes from literals alone. The two functions do not call each other: the
// caller runs the text through converted_text and hands the result to expected_record, which
// copies it unchanged.
std::string converted_text(const std::string& message_text) {
  std::string out;
  for (const char c : message_text) {
    switch (static_cast<unsigned char>(c)) {
      case 0x0D:
        out += "\r\r\n";
        break;
      case 0x0A:
      case 0x00:
      case 0x01:
        out += "\r\n";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string expected_record(int user, const std::string& sender, const std::string& text) {
  std::string sender_on_disk;
  for (const char c : sender) {
    if (c == '\n') sender_on_disk += '\r';
    sender_on_disk += c;
  }
  // The literals are split after \x03 because a hex escape takes every hex digit that follows:
  // "\x031" would be one character.
  return std::string(1, static_cast<char>(user & 0xFF)) +
         "\x03" "1Your mail from \x03" "4" + sender_on_disk + "\x03" "1 has arrived via INTERNET.\r\n\r" +
         "\x03" "2" + std::string(78, '-') + "\x03" "0" +
         text +
         "\x03" "7\r\n\r---Postwick mail tosser by the PTK developers\x03" "0\r\n\r" +
         std::string(1, '\0');
}

}  // namespace oracle
