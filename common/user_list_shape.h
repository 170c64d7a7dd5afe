// SPDX-License-Identifier: Apache-2.0
// Whether USER.LST looks like records of the length PTK.CFG gives.  A
// wrong USER_REC_LEN makes the lookup read a name from the middle of
// another user's record, or find every other user, and mail by name then
// reaches the wrong person; the list itself shows the length it has.
//
// The evidence, from a sample at the start of the list: its size; the
// record starts that hold an alias as the board writes one (1 to 30
// characters and a NUL, then a real name of at most 20 characters and a
// NUL); the same at a length that divides USER_REC_LEN, which means the
// records are shorter; every other record start empty, which means they
// are longer; and record 0.
#pragma once

#include <cstdint>
#include <string>

#include "common/ptk_cfg.h"

namespace users {

// Record starts looked at for one record length.
struct Starts {
  unsigned sampled = 0;  // record starts in the sample, from user 1 up
  unsigned aliases = 0;  // of which hold an alias and a real name as the board writes them
  unsigned named = 0;    // of which the real name is not empty
};

struct Shape {
  bool read = false;        // a sample of the list could be read (else nothing is known)
  std::uint64_t size = 0;   // the list's size in bytes
  std::int16_t configured = 0;
  Starts at_configured;     // the record starts at USER_REC_LEN
  std::int16_t likely = 0;  // the record length the list shows best, 0 when none fits its size
  Starts at_likely;
  bool record0_empty = false;  // the first 52 bytes of the list are all NUL
  bool misfit = false;      // the list does not look like records of USER_REC_LEN
};

// Looks at a sample from the start of USER.LST.  Reading no more than
// max(64 KB, nine records), it costs a run one read.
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

// The same, or empty when the list fits USER_REC_LEN or cannot be read
// (the lookup then tells what is wrong with it).
std::string misfit_of(const cfg::Config& c);

}  // namespace users
