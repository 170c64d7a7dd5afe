// SPDX-License-Identifier: Apache-2.0
// New messages put into the netmail directory, whole, under free numbers,
// all of them or none (Linux only).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/ptk_cfg.h"
#include "platform/status.h"

namespace dos {
class NewFile;  // platform/posix/new_file.h, which only the drop itself includes
}  // namespace dos

namespace netmail {

// The number a new message takes: one past `highest` (the highest number
// in the directory), or when that reaches `max_search` the lowest number
// from 1 that `present` (indexed by number, below `max_search`) does not
// mark; none when every number below `max_search` is marked.
std::optional<int> free_number(const std::vector<bool>& present, long highest, int max_search);

// What drop() did: all of the messages put, or none.  A failure can leave
// behind messages it could not take back, which the sender must hear of:
// a Result could not carry them, so this keeps its own shape.
struct Dropped {
  Dropped();
  Dropped(Dropped&&) noexcept;
  ~Dropped();

  std::vector<int> numbers;  // each message's number, in order, when all of them were put
  // Under their temporary names too, which finish() takes away.
  std::vector<dos::NewFile> files;
  // Why they were not: none of them is in the directory then (but see
  // stranded).
  dos::Status failed;
  bool numbers_taken = false;  // failed because no number below MAX_SEARCH was free for one
  // Messages that had their names when a later one failed and that could
  // not be taken back: they stay, and a retry would deliver them again.
  std::vector<int> stranded;
};

// Writes `messages` as n.MSG files in the netmail directory, all or none.
// Each is written to a temporary file first and flushed to disk; only when
// every one is written are they given their names, by links (a number
// taken meanwhile means the next free one, and no message is ever
// replaced).  A failure on the way removes the names already given, so
// that the mail server's retry makes no second copy.  The directory is
// listed whole first: a listing that fails is a failure, never an empty
// directory.  `tag` names the program in the temporary files' names
// (create_new_file): those an hour old, which a killed run of it left,
// are removed first.
Dropped drop(const cfg::Config& c, const std::vector<std::string>& messages, std::string_view tag);

// Takes the temporary names of the messages `d` put away and flushes the
// directory.  A failure comes after every message got its name: the
// messages are there and must not be sent again, but the sysop is to hear
// of it.
dos::Status finish(Dropped& d);

}  // namespace netmail
