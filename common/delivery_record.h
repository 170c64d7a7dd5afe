// SPDX-License-Identifier: Apache-2.0
// The delivery record that the tosser appends to INTERNET.DAT for every
// delivered message, and that the board (and ptkview) reads back:
//
//   1  the user number, one byte
//   2  "\x031Your mail from \x034<sender>\x031 has arrived via INTERNET.\n\r"
//   3  "\x032" 78 dashes "\x030"
//   4  the message text from byte 218 to the end of the file, converted
//   5  "\x037\n\r---Postwick mail tosser" <notice> "\x030\n\r"
//   6  one NUL
//
// Pieces 2 to 5 land in DOS text mode (each LF as CR LF).  Records hold no
// NUL but their last byte, so INTERNET.DAT is a plain sequence of them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace record {

// The user byte carries users 1 to 255: a message for anyone else would
// reach the wrong mailbox (user -3 would land with user 253), so it waits.
inline constexpr std::int16_t kFirstUser = 1;
inline constexpr std::int16_t kLastUser = 255;
constexpr bool carries(std::int16_t unum) { return unum >= kFirstUser && unum <= kLastUser; }

// Our words between "---Postwick mail tosser" and the closing colour code.
inline constexpr char kAuthorshipNotice[] = " by the PTK developers";

// Piece 2 after the sender, as written (before DOS text mode); its start
// is kOpening below.
inline constexpr char kNoticeEnd[] = "\x03" "1 has arrived via INTERNET.\n\r";

// Piece 3.
inline constexpr char kSeparator[] =
    "\x03" "2------------------------------------------------------------------------------\x03" "0";
static_assert(sizeof kSeparator - 1 == 2 + 78 + 2, "the separator holds 78 dashes");

// Piece 5 before the notice.
inline constexpr char kSignature[] = "\x03" "7\n\r---Postwick mail tosser";

// The bytes that follow the user byte in every record (piece 2's start,
// which holds no LF), and those before the closing NUL as they stand on
// disk (piece 5's end, kSignatureEnd in DOS text mode).
inline constexpr char kOpening[] = "\x03" "1Your mail from \x03" "4";
inline constexpr char kEnd[] = "\x03" "0\r\n\r";
inline constexpr std::size_t kOpeningLen = sizeof kOpening - 1;
inline constexpr std::size_t kEndLen = sizeof kEnd - 1;

// Piece 5 after the notice, as written.
inline constexpr char kSignatureEnd[] = "\x03" "0\n\r";

}  // namespace record
