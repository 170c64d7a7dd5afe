// SPDX-License-Identifier: Apache-2.0
// A new message put into the netmail directory, whole, under a free number
// (Linux only).
#pragma once

#include <string_view>
#include <vector>

#include "common/ptk_cfg.h"
#include "platform/status.h"

namespace netmail {

// The number a new message takes: one past `highest` (the highest number
// in the directory), or when that reaches `max_search` the lowest number
// from 1 that `present` (indexed by number, below `max_search`) does not
// mark; 0 when every number below `max_search` is marked.
int free_number(const std::vector<bool>& present, long highest, int max_search);

// Writes `message` as n.MSG in the netmail directory: to a temporary file
// first, flushed to disk, then linked to its name (a number taken meanwhile
// means the next free one, and no message is ever replaced), the temporary
// name removed and the directory flushed.
struct Dropped {
  int number = 0;  // the message's number; 0 when no number below MAX_SEARCH is free
  // A failure after the message got its name (removing the temporary name,
  // flushing the directory): the message is there and must not be sent
  // again, but the sysop is to hear of it.
  dos::Status afterwards;
};
// `tag` names the program in the temporary file's name (create_new_file):
// those an hour old, which a killed run of it left, are removed first.
dos::Result<Dropped> drop(const cfg::Config& c, std::string_view message, std::string_view tag);

}  // namespace netmail
