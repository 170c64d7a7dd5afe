// SPDX-License-Identifier: Apache-2.0
// A stored netmail message (FTS-0001) as the board's mailer keeps it: the
// file n.MSG in the netmail directory, a 190-byte header and the text.
// Offsets in bytes from the start of the file, words low byte first:
//
//   0x00  36  fromUserName   the sender, ended by a NUL
//   0x24  36  toUserName     the addressee, ended by a NUL
//   0x48  72  subject        ended by a NUL
//   0x90  20  DateTime       "01 Jan 86  02:34:56" and a NUL
//   0xA4   2  timesRead
//   0xA6   2  destNode
//   0xA8   2  origNode
//   0xAA   2  cost
//   0xAC   2  origNet
//   0xAE   2  destNet
//   0xB0   8  (the dates some mailers keep; replyTo is read from 0xB0 by the tosser)
//   0xB8   2  replyTo
//   0xBA   2  Attribute      bit 0: private
//   0xBC   2  nextReply
//   0xBE  ..  the text, ended by a NUL
//
// The tosser keeps seven words from 0xA4 and reads the twelve bytes from
// 0xB2 only to pass them; it skips the first 28 bytes of the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace netmail {

constexpr std::size_t kFromUserOffset = 0x00, kFromUserLen = 36;
constexpr std::size_t kToUserOffset = 0x24, kToUserLen = 36;
constexpr std::size_t kSubjectOffset = 0x48, kSubjectLen = 72;
constexpr std::size_t kDateTimeOffset = 0x90, kDateTimeLen = 20;
constexpr std::size_t kWordsOffset = 0xA4, kHeaderWords = 7;    // kept by the tosser
constexpr std::size_t kDiscardOffset = 0xB2, kDiscardLen = 12;  // read and thrown away
constexpr std::size_t kAttributeOffset = 0xBA;
constexpr std::uint16_t kPrivate = 0x0001;
constexpr std::size_t kHeaderSize = 190;
constexpr std::size_t kTextSkip = 28;  // bytes 190 to 217
constexpr std::size_t kTextStart = kHeaderSize + kTextSkip;

static_assert(kToUserOffset == kFromUserOffset + kFromUserLen && kSubjectOffset == kToUserOffset + kToUserLen &&
                  kDateTimeOffset == kSubjectOffset + kSubjectLen && kWordsOffset == kDateTimeOffset + kDateTimeLen &&
                  kDiscardOffset == kWordsOffset + 2 * kHeaderWords,
              "the fields follow one another");
static_assert(kDiscardOffset + kDiscardLen == kHeaderSize, "a stored message header is 190 bytes");
static_assert(kAttributeOffset >= kDiscardOffset && kAttributeOffset + 2 <= kHeaderSize,
              "the attribute word is among the bytes the tosser passes");
static_assert(kTextStart == 218, "the delivered text starts at byte 218");

// The most a netmail directory's message numbers reach: n.MSG for n from 1
// to 32767, the largest number PTK.CFG's threshold can name.
constexpr long kHighestNumber = 32767;

// The number of a message's file name: n.MSG in any case, n decimal without
// leading zeros; -1 for any other name.  A number too long to matter reads
// as 1,000,000,000.
long message_number(std::string_view name);

}  // namespace netmail
