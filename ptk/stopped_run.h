// SPDX-License-Identifier: Apache-2.0
// What a run finds of a run that was stopped (killed, crashed) between a
// record's write and its message's deletion: the note of its netmail
// directory (ptk/intent_note.h) naming a message still there as it was,
// and INTERNET.DAT holding at the noted offset exactly the noted bytes.
// The record was written, so the message is deleted and not delivered
// again.  In every other case (the message gone or changed, INTERNET.DAT
// rewritten by the board, a torn note) the note is dropped, and the
// message, if still there, is delivered as usual: a second copy is better
// than a lost one.
#pragma once

#include <cstdint>
#include <optional>

#include "common/ptk_cfg.h"
#include "platform/dos_file.h"
#include "platform/file_identity.h"
#include "platform/status.h"
#include "ptk/intent_note.h"

namespace ptk {

// Whether `i` came true: its message, n.MSG of the netmail directory of
// `c`, is there with the identity noted, and INTERNET.DAT, open in `dat`,
// holds the noted bytes at the noted offset.
bool came_true(const cfg::Config& c, const Intent& i, const dos::File& dat);

// The note of netmail directory `directory` in the data directory of `c`
// that says a record was on its way, in the note file open for reading,
// and where in that file the note stands.
struct Pending {
  dos::File notes;
  std::uint64_t slot;
  Intent intent;
};
std::optional<Pending> pending_note(const cfg::Config& c, const dos::Identity& directory);

// Completes what a stopped run left, before the scan, holding INTERNET.DAT's
// lock while it does; `note` is the run's own and keeps the place of its
// note.  Prints nothing: the caller tells what was done.
struct Completed {
  std::optional<std::int16_t> deleted;  // the message a stopped run delivered, deleted now
  // A message a stopped run delivered that cannot be deleted, and why: its
  // note must stay until it can, and a delivery of this run would write
  // over it, so the run ends there.
  std::optional<std::int16_t> stuck;
  dos::Status why;
};
Completed complete_stopped_run(const cfg::Config& c, const dos::Result<dos::Identity>& directory, IntentNote& note);

}  // namespace ptk
