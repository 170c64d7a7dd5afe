// SPDX-License-Identifier: Apache-2.0
// The floor's ways of passing over USER.LST: each examines the userrecs of
// users 1 up to MAXUSERS - 1 or the end of the list and stops at the first
// whose alias or real name is the addressee.
#pragma once

#include <cstddef>
#include <cstdint>

namespace floor_run {

enum class Way {
  pread,   // one positioned read of 52 bytes per userrec
  block,   // 64 KB reads, the userrecs picked out of each block
  window,  // a 2 MB mapped window moved along the list, released behind
  map,     // the whole list mapped at once
};

// The way named by text ("pread", "block", "window", "map"); false when none.
bool way_named(const char* name, Way& way);

// The user whose userrec names `wanted` (blanks for dots, A-Z in lower
// case, NUL-terminated), or 0.  `fd` is the open list.
int find_user(int fd, Way way, const char* wanted, long reclen, int maxusers);

}  // namespace floor_run
