// SPDX-License-Identifier: Apache-2.0
// The header of a stored netmail message, as the tosser keeps it; the
// layout is in common/netmail_layout.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/netmail_layout.h"
#include "platform/dos_file.h"

namespace ptk {

// The layout's names, as the tosser reads them.
using netmail::kDateTimeLen;
using netmail::kFromUserLen;
using netmail::kHeaderSize;
using netmail::kSubjectLen;
using netmail::kTextSkip;
using netmail::kTextStart;
using netmail::kToUserLen;

struct msgheader {
  std::uint8_t fromUser[kFromUserLen];
  std::uint8_t toUser[kToUserLen];
  std::uint8_t subject[kSubjectLen];
  std::uint8_t dateTime[kDateTimeLen];
  std::uint16_t timesRead;
  std::uint16_t destNode;
  std::uint16_t originNode;
  std::uint16_t cost;
  std::uint16_t originNet;
  std::uint16_t destNet;
  std::uint16_t replyTo;
};

// The header in the first 190 bytes of a message, of which the first
// `available` are the file's (fewer when the file is shorter).  A byte past
// the end reads as 0xFF, a word with a byte past the end as 0xFFFF; nothing
// is checked.
msgheader decode_header(const std::uint8_t (&bytes)[kHeaderSize], std::size_t available);

// Reads the 190 header bytes of the open message `in` and decodes them; `in`
// then stands at byte 190.  A failed read is in.status().
msgheader getHeader(dos::File& in);

// Copies a fixed-width text field up to its first NUL, never beyond `width`,
// and ends the copy with a NUL; `dest` holds width + 1 bytes.
void field_text(char* dest, const std::uint8_t* field, std::size_t width);

}  // namespace ptk
