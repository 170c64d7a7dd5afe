// SPDX-License-Identifier: Apache-2.0
#include "ptk/msg_header.h"

#include <cstring>

namespace ptk {

using namespace netmail;  // the offsets, read here only

// Turns the raw header bytes of a stored message into a msgheader: getHeader reads them and pads a
// short file, decode_header copies the text fields and assembles the words, and field_text later
// makes a C string of a field, which need not hold a NUL.
msgheader decode_header(const std::uint8_t (&bytes)[kHeaderSize], std::size_t available) {
  msgheader h;
  std::memcpy(h.fromUser, bytes + kFromUserOffset, kFromUserLen);
  std::memcpy(h.toUser, bytes + kToUserOffset, kToUserLen);
  std::memcpy(h.subject, bytes + kSubjectOffset, kSubjectLen);
  std::memcpy(h.dateTime, bytes + kDateTimeOffset, kDateTimeLen);
  std::uint16_t* const words[kHeaderWords] = {&h.timesRead, &h.destNode, &h.originNode, &h.cost,
                                              &h.originNet, &h.destNet,  &h.replyTo};
  std::size_t at = kWordsOffset;
  // The table follows the order in the file, low byte first: 0x34 0x12 gives 0x1234.
  for (std::uint16_t* w : words) {
    *w = at + 2 <= available ? static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8) : 0xFFFF;
    at += 2;
  }
  return h;
}

msgheader getHeader(dos::File& in) {
  std::uint8_t bytes[kHeaderSize];
  std::size_t n = 0;
  // The count is tested before the read, so no byte beyond the header is consumed.
  for (int c; n < kHeaderSize && (c = in.get_byte()) >= 0; ++n) bytes[n] = static_cast<std::uint8_t>(c);
  std::memset(bytes + n, 0xFF, kHeaderSize - n);
  return decode_header(bytes, n);
}

void field_text(char* dest, const std::uint8_t* field, std::size_t width) {
  std::size_t n = 0;
  while (n < width && field[n] != 0) {
    dest[n] = static_cast<char>(field[n]);
    ++n;
  }
  dest[n] = '\0';
}

}  // namespace ptk
