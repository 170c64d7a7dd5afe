// SPDX-License-Identifier: Apache-2.0
// The exit statuses of ptk-send (the values of sysexits.h).
#pragma once

namespace send {

enum Exit : int {
  kDone = 0,          // everything there was is sent, nothing needs a look
  kBadUsage = 64,     // EX_USAGE: the command line is wrong
  kDataError = 65,    // EX_DATAERR: a file cut short or compressed, a packet kept or refused, a mail refused
  kIoError = 74,      // EX_IOERR: a file of the board could not be read or written
  kTryLater = 75,     // EX_TEMPFAIL: the mail server asked for a later try, or could not be started
  kConfig = 78,       // EX_CONFIG: PTK.CFG refused, no mail domain, no node of this board
};

}  // namespace send
