// SPDX-License-Identifier: Apache-2.0
// Whether USER.LST looks like records of the length PTK.CFG gives.  A
// wrong USER_REC_LEN makes the lookup read a name from the middle of
// another user's record, or find every other user, and mail by name then
// reaches the wrong person.  The board's own files tell the length best
// (common/record_length.h); where it keeps neither, the list's shape is
// all there is, and a small or sparse list cannot settle it.  So the
// shape calls a length wrong only when it shows another beyond doubt:
//
// - At a record start stands a user as the board writes one (an alias of
//   1 to 30 characters and a NUL, a real name of at most 20 characters and
//   a NUL, then the texts of the userrec up to its note, each printable
//   and ended by a NUL within its field), or no alias at all, or something
//   else.  A start with no alias
//   (a deleted user's blank record or cleared alias, or the empty end of
//   a longer record) is evidence of nothing.
// - A length shows itself when at least eight of its record starts hold
//   something, every one of them a user, three in four with a real name.
//   It shows itself beyond doubt when no multiple of it would do as well
//   (for each multiple the list's size is a whole number of, at least
//   four users with real names, half of what stands there or more, stand
//   where the multiple's records have none) and no length it is a
//   multiple of would either (where that length's records start inside
//   its own, at least two starts hold something, less than half of it
//   users with real names).
// - The shortest length shown beyond doubt is the list's.  USER_REC_LEN,
//   when it is another, is wrong where that is seen too: a multiple of the
//   list's length steps over those users; a fraction of it finds, where
//   the list's records have none, at least four record starts that hold
//   something, and no more than one in four of them a user with a real
//   name; a length neither finds the list's users where its records start.
#pragma once

#include <cstdint>
#include <string>

#include "common/ptk_cfg.h"

namespace users {

// Record starts looked at for one record length.
struct Starts {
  unsigned sampled = 0;  // record starts in the sample, from user 1 up
  unsigned empty = 0;    // of which hold no alias: evidence of nothing
  unsigned aliases = 0;  // of which hold a user as the board writes one
  unsigned named = 0;    // of which the real name is not empty
};

struct Shape {
  bool read = false;        // a sample of the list could be read (else nothing is known)
  std::uint64_t size = 0;   // the list's size in bytes
  std::int16_t configured = 0;
  Starts at_configured;     // the record starts at USER_REC_LEN
  std::int16_t likely = 0;  // the record length the list shows beyond doubt, 0 when none
  Starts at_likely;
  bool record0_empty = false;  // the first 52 bytes of the list are all NUL
  bool misfit = false;      // the list does not look like records of USER_REC_LEN
};

// Looks at a sample from the start of USER.LST.  Reading no more than
// max(64 KB, nine records), it costs one read.
Shape look_at_list(const cfg::Config& c);

// What the list looks like, for a sentence of a program's own:
// "USER.LST does not look like records of 1024 bytes (it looks like
// records of 512)".
std::string misfit_reason(const Shape& s);

// The sentence that tells a misfit, without line breaks:
// "USER.LST does not look like records of 1024 bytes (it looks like
// records of 512): nothing is delivered by name until USER_REC_LEN in
// PTK.CFG is right."
std::string misfit_text(const Shape& s);

}  // namespace users
