// SPDX-License-Identifier: Apache-2.0
// THREADS.PTK in the WWIV data directory: the mails ptk-receive delivered,
// remembered so that a user's answer through ptk-send threads with the
// mail it answers (In-Reply-To, References).  Neither the message nor the
// record of INTERNET.DAT keeps a mail's Message-ID, and a WWIV 4.23 board
// adds none to its users' email, so this file is the only place it lives
// (Linux only).
//
// The file is a ring of at most kSlots slots of kSlotSize bytes, one mail
// each.  A slot is one line of text:
//
//   PTK1 <checksum> TAB order TAB when TAB user TAB from TAB reply-to TAB
//   message-id TAB references TAB subject TAB, blanks, LF
//
// checksum  16 hex digits (lower case), the 64-bit FNV-1a of the rest of the slot,
//           from the TAB after it to the LF
// order     decimal, one more than the highest in the file when written
// when      the time of delivery, seconds since 1970 (UTC)
// user      the user number it was delivered to
// from      the From: address, lower case; reply-to the Reply-To: address,
//           or "-"
// message-id   without its angle brackets
// references   the ids the mail answered, oldest first, blank-separated
//           without angle brackets, or "-"
// subject   the message's subject (CP437), each byte below 0x20, 0x7F, '\'
//           and each from 0x80 written \xHH
//
// A delivery writes its slot with one write at its place, under a lock of
// the file, and never moves another: a kill leaves either the old slot or
// the new one, and a disk that is full fails the write of a new slot,
// which is not kept.  A slot that is not whole, not well formed or whose
// checksum is wrong is no mail: the file cut short anywhere, or a slot torn
// by the machine's crash, loses the mails in the slots it touched, and
// never gives one a wrong id.  The file stays at most kSlots * kSlotSize
// bytes: a new mail takes a damaged slot, else one past kKeptSeconds,
// else a new one at the end, else the oldest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/ptk_cfg.h"
#include "platform/status.h"

namespace threads {

inline constexpr char kFileName[] = "THREADS.PTK";
inline constexpr std::size_t kSlotSize = 1024;
inline constexpr std::size_t kSlots = 2048;
// How long a mail is remembered: a year.
inline constexpr std::int64_t kKeptSeconds = 365LL * 24 * 60 * 60;
// The longest Message-ID (and id in the references) kept.
inline constexpr std::size_t kMostId = 250;

// One mail delivered to one user.
struct Delivered {
  std::uint64_t order = 0;  // set by remember(): later deliveries are higher
  std::int64_t when = 0;
  std::int16_t unum = 0;
  std::string from;      // lower case
  std::string reply_to;  // lower case, or empty
  std::string message_id;
  std::vector<std::string> references;
  std::string subject;   // CP437
};

// Whether `id` (without angle brackets) can be kept and handed on: one
// id-left "@" id-right of printable ASCII, no blank or angle bracket, at
// most kMostId characters.
bool plain_id(std::string_view id);

// The slot of `d`, kSlotSize bytes, or nothing when it cannot be one: an
// address or id that is not plain, a field too long for the slot (the
// references are cut from their second on until they fit first).
std::optional<std::string> encode_slot(const Delivered& d);

// The mail in the kSlotSize bytes `slot`, or nothing when they are not a
// whole and sound slot.
std::optional<Delivered> decode_slot(std::string_view slot);

// Adds `mails` (their order set here) to THREADS.PTK in the data
// directory of `c`, made when missing.  A failure (the file cannot be
// opened, locked, read or written) leaves the file as it was, but for the
// slot whose write failed, which is then no mail.
dos::Status remember(const cfg::Config& c, std::vector<Delivered> mails, std::time_t now);

// The mails THREADS.PTK keeps now, remembered no longer ago than
// kKeptSeconds before `now`; none when there is no such file.  Fails when
// it is there but cannot be opened or read.
dos::Result<std::vector<Delivered>> remembered(const cfg::Config& c, std::time_t now);

}  // namespace threads
