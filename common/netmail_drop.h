// SPDX-License-Identifier: Apache-2.0
// New messages put into the netmail directory, whole, under free numbers,
// all of them or none (Linux only).
#pragma once

#include <string>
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

struct Dropped {
  std::vector<int> numbers;  // each message's number, in order, when all of them were put
  // Why they were not: none of them is in the directory then (but see
  // stranded).
  dos::Status failed;
  bool numbers_taken = false;  // failed because no number below MAX_SEARCH was free for one
  // Messages that had their names when a later one failed and that could
  // not be taken back: they stay, and a retry would deliver them again.
  std::vector<int> stranded;
  // A failure after every message got its name (removing a temporary
  // name, flushing the directory): the messages are there and must not be
  // sent again, but the sysop is to hear of it.
  dos::Status afterwards;
};

// Writes `messages` as n.MSG files in the netmail directory, all or none.
// Each is written to a temporary file first and flushed to disk; only when
// every one is written are they given their names, by links (a number
// taken meanwhile means the next free one, and no message is ever
// replaced); then the temporary names go and the directory is flushed.  A
// failure on the way removes the names already given, so that the mail
// server's retry makes no second copy.  The directory is listed whole
// first: a listing that fails is a failure, never an empty directory.
// `tag` names the program in the temporary files' names (create_new_file):
// those an hour old, which a killed run of it left, are removed first.
Dropped drop(const cfg::Config& c, const std::vector<std::string>& messages, std::string_view tag);

}  // namespace netmail
