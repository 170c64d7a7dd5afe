// SPDX-License-Identifier: Apache-2.0
// The exit statuses of ptk-receive, as mail servers read them.  A mail
// server bounces a mail for every status but 0 and EX_TEMPFAIL, so every
// fault of the board or of the machine is EX_TEMPFAIL: the mail waits in
// the server's queue until the sysop has mended it.  Only what no retry
// can change (a wrong command line, input that is no mail, a recipient the
// board does not have) is told as such.
#pragma once

#include <sysexits.h>

namespace receive {

enum Exit : int {
  kDelivered = EX_OK,
  kBadUsage = EX_USAGE,   // the command line is wrong
  kNotMail = EX_DATAERR,  // the input is no mail
  kNoUser = EX_NOUSER,    // nobody on the board has any of the addresses
  kTryLater = EX_TEMPFAIL,  // the board or the machine is in trouble: try again later
};

}  // namespace receive
