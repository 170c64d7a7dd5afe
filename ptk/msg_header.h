// SPDX-License-Identifier: Apache-2.0
// The header of a stored netmail message (FTS-0001), as the tosser keeps it.
//
// A message file, offsets in bytes from its start, words low byte first:
//
//   0x00  36  fromUserName      -> fromUser
//   0x24  36  toUserName        -> toUser
//   0x48  72  subject           -> subject
//   0x90  20  DateTime          -> dateTime
//   0xA4   2  timesRead         -> timesRead
//   0xA6   2  destNode          -> destNode
//   0xA8   2  origNode          -> originNode
//   0xAA   2  cost              -> cost
//   0xAC   2  origNet           -> originNet
//   0xAE   2  destNet           -> destNet
//   0xB0   2  (first of 8 bytes before replyTo) -> replyTo
//   0xB2  12  three words, replyTo, Attribute, nextReply: read, discarded
//   0xBE  28  first bytes of the text: skipped before the copy
//   0xDA  ..  the text that is delivered, to the end of the file
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dos_file.h"

namespace ptk {

constexpr std::size_t kFromUserOffset = 0x00, kFromUserLen = 36;
constexpr std::size_t kToUserOffset = 0x24, kToUserLen = 36;
constexpr std::size_t kSubjectOffset = 0x48, kSubjectLen = 72;
constexpr std::size_t kDateTimeOffset = 0x90, kDateTimeLen = 20;
constexpr std::size_t kWordsOffset = 0xA4, kHeaderWords = 7;  // kept in the header
constexpr std::size_t kDiscardOffset = 0xB2, kDiscardLen = 12;  // read and thrown away
constexpr std::size_t kHeaderSize = 190;
constexpr std::size_t kTextSkip = 28;  // bytes 190 to 217
constexpr std::size_t kTextStart = kHeaderSize + kTextSkip;

static_assert(kToUserOffset == kFromUserOffset + kFromUserLen && kSubjectOffset == kToUserOffset + kToUserLen &&
                  kDateTimeOffset == kSubjectOffset + kSubjectLen && kWordsOffset == kDateTimeOffset + kDateTimeLen &&
                  kDiscardOffset == kWordsOffset + 2 * kHeaderWords,
              "the fields follow one another");
static_assert(kDiscardOffset + kDiscardLen == kHeaderSize, "a stored message header is 190 bytes");
static_assert(kTextStart == 218, "the delivered text starts at byte 218");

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
