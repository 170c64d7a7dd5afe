// SPDX-License-Identifier: Apache-2.0
// One delivery, from the board's PTK.CFG to the messages in its netmail
// directory, and what the mail server is told.
#pragma once

#include "common/outcome.h"
#include "receive/exit_status.h"
#include "receive/options.h"

namespace receive {

// Reads the mail from standard input and delivers it as `o` says, in the
// board directory main has entered: one message for each board user the
// recipients name, all of them or none.
// What the mail server is told, in order: the notes that do not change the
// status (a recipient the board does not have while others get the mail; a
// warning about a message delivered), then why the delivery failed, when
// it did, with its status.
outcome::Report deliver(const Options& o);

}  // namespace receive
