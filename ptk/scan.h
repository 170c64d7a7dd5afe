// SPDX-License-Identifier: Apache-2.0
// The scan of the netmail directory by message number, the one way a run
// and --check go through it: for each number from 1 below MAX_SEARCH, the
// path of n.MSG, the message opened if it is a regular file, a read lease
// asked for on it, and the visit the caller makes of it.
#pragma once

#include <cstdint>

#include "common/ptk_cfg.h"
#include "platform/dos_file.h"
#include "platform/status.h"

namespace ptk {

// The DOS path of message `x` in the netmail directory of `c` ("n.MSG").
void message_path(const cfg::Config& c, std::int16_t x, char (&fn)[cfg::kValueSize]);

// How many messages the netmail directory holds numbered `from` or above
// (names n.MSG in any case, n decimal without leading zeros).  Fails when
// the directory cannot be listed.
dos::Result<long> messages_from(const char* netmail_dir, std::int16_t from);

// What the scan does after a message number: go on to the next, or stop
// the run there.
enum class AfterNumber { scan_on, stop };

// What the caller does at each number of the scan.
class Visitor {
 public:
  virtual ~Visitor() = default;
  // Message `x` could not be opened: `why` is dos::absent() when there is
  // no such message, dos::not_regular() when it is no regular file.
  virtual AfterNumber unopened(std::int16_t x, const dos::Status& why) = 0;
  // Message `x` is open for reading, in binary, in `in`, and `lease` is the
  // read lease asked for on it (which a writer that has the message open
  // refuses, dos::being_written()).  The lease is given up, if the visit
  // has not, before the message is closed.
  virtual AfterNumber opened(std::int16_t x, dos::File& in, dos::Result<dos::Lease>& lease) = 0;
};

// Visits every number from 1 below MAX_SEARCH, in order, until a visit
// says stop; returns AfterNumber::stop when one did.
AfterNumber scan(const cfg::Config& c, Visitor& visitor);

}  // namespace ptk
