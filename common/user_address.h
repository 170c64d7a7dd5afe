// SPDX-License-Identifier: Apache-2.0
// The one rule by which a board user's name is an Internet address, for
// the mail that comes in (ptk-receive looks an address up) and the mail
// that goes out (ptk-send makes its sender's address): the name folded,
// its blanks as dots.
//
// Folding takes the letters of a name, in code page 437 as USER.LST holds
// it, to plain lower-case ASCII: A to Z become a to z, and every CP437
// letter outside ASCII becomes the plain letters it is written with (é and
// É to e, Ä to a, ñ to n, æ to ae, ß to ss, ª to a).  Every other byte
// stays as it is: digits and signs, the box-drawing characters, and the
// Greek letters of CP437, which have no plain Latin letter (but ß, which
// CP437 puts among them).  So "René Dupont" is rene.dupont@ and "ÄRGER"
// arger@, the same address whichever way it is written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/ptk_cfg.h"
#include "platform/status.h"

namespace users {

// Whether `c` may stand in a local part as the rule makes one: a lower-case
// ASCII letter, a digit or one of "!#$%&'*/=?^_`{|}~-" (RFC 5322's atext
// but '+', which begins a detail, and the capitals, which fold away).
bool local_char(char c);

// `text` (CP437) folded, byte by byte.
std::string folded(std::string_view text);

// The local part the name `name` (CP437) makes: folded, blanks as dots,
// when that is a dot-atom of local_char()s, with no dot at either end or
// twice in a row; empty when it makes none.
std::string local_part_of(std::string_view name);

// The users the local part `local` (CP437, a "+detail" already gone)
// names, in the order of their numbers: those whose alias or real name,
// folded, is `local` folded with its dots as blanks; when that is nobody,
// with its underscores as blanks too ("john_smith").  Every user from 1 to
// MAXUSERS - 1 is looked at, so that two users whose names fold alike are
// both found: the address is then no one user's.  A name with a dot of its
// own is never found, as the tosser never finds one.  Fails when USER.LST
// cannot be opened or read: that is never "nobody".
dos::Result<std::vector<std::int16_t>> users_named(const cfg::Config& c, std::string_view local);

}  // namespace users
