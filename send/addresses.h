// SPDX-License-Identifier: Apache-2.0
// The two addresses of a mail the board sends: the user's own, which
// ptk-receive resolves back to the same user, and the one the user typed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/ptk_cfg.h"
#include "platform/status.h"

namespace send {

// The longest address a mail goes to.
constexpr std::size_t kMostAddress = 254;

// The address the user typed (CP437 as the board keeps it), lower-cased
// (the board upper-cases what is typed), from inside its angle brackets
// when it is written "Name <address>" (a name with no '@', '<', '>' or
// comma in it); nothing when it is not one mailbox:
// a blank, a control character, a comma or a character that is not ASCII
// in it, other than one '@' with a dot-atom on both sides (no dot at
// either end or twice in a row, the domain of letters, digits and '-'), or
// more than 254 characters.  Read here rather than by GMime's address
// parser, which takes what it can and drops the rest without a word ("A@B.ORG;
// C@D.ORG" as A@B.ORG alone, "TWO@AT@X.ORG" as TWO@AT): a mail goes to the
// one address the user typed, or is not sent.
std::optional<std::string> recipient(std::string_view typed);

struct Sender {
  std::string name;     // the alias as USER.LST has it (CP437); empty when the user has none
  std::string address;  // "alias.with.dots@domain" or "unum@domain"
};

// Whom mail from user `unum` is from: the local part the alias makes by
// the address rule (common/user_address.h: folded to plain ASCII, dots for
// blanks) when it makes one that names this user and nobody else; else
// the user number.
// Nothing when USER.LST holds no such user; a failure when it cannot be
// read.
dos::Result<std::optional<Sender>> sender(const cfg::Config& c, std::uint16_t unum, std::string_view domain);

}  // namespace send
