// SPDX-License-Identifier: Apache-2.0
// The one policy of every program for a set-up call of its start
// (platform/process.h) that fails:
//   - a guard that has a way round is warned of, and the run goes on the
//     way round: the mapping's guard (USER.LST is then read in blocks), the
//     leases' guard (a run then reads messages as on a file system without
//     leases), the terminal's put-back on a signal (only a Ctrl-C in the
//     middle of an answer is then worse off), the flush at exit (main
//     flushes at its end itself);
//   - survive_failed_writes(), without which a full disk, a file-size limit
//     or a log reader that goes away ends the program in the middle of a
//     write, ends the program before it touches a file.
// A warning is something reported, so it shows in the exit status as well.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/status.h"

namespace start_up {

enum class SetUp {
  writes,     // survive_failed_writes(): needed
  mappings,   // guard_mappings(): USER.LST in blocks without it
  leases,     // guard_leases(): no leases without it
  terminal,   // restore_terminal_on_signals(): the terminal as a signal leaves it
  exit_flush  // flush_at_exit(): main's own flush only
};

// Whether a program goes on when `call` has failed.
constexpr bool goes_on_without(SetUp call) { return call != SetUp::writes; }

// The line that tells `call`'s failure `why`, without a line end: a warning
// that names the way round, or why the program ends.
std::string set_up_failure(SetUp call, const dos::Status& why);

// One set-up call of a program's start, and what it returned.
struct SetUpCall {
  SetUp call;
  dos::Status status;
};

// The lines that tell the failures among `calls` (the guards a program goes
// on without), in order; none when every call held.
std::vector<std::string> set_up_warnings(std::initializer_list<SetUpCall> calls);

}  // namespace start_up
