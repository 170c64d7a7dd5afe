// SPDX-License-Identifier: Apache-2.0
// The exit statuses of ptk-send, sysexits' own.
#pragma once

#include <sysexits.h>

namespace send {

enum Exit : int {
  kDone = EX_OK,            // everything there was is sent, nothing needs a look
  kBadUsage = EX_USAGE,     // the command line is wrong
  kDataError = EX_DATAERR,  // a file cut short or compressed, a packet kept or refused, a mail refused
  kIoError = EX_IOERR,      // a file of the board could not be read or written
  kTryLater = EX_TEMPFAIL,  // the mail server asked for a later try, or could not be started
  kConfig = EX_CONFIG,      // PTK.CFG refused, no mail domain, no node of this board
};

}  // namespace send
