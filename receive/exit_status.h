// SPDX-License-Identifier: Apache-2.0
// The exit statuses of a delivery program, as mail servers read them
// (the values of sysexits.h).
#pragma once

namespace receive {

enum Exit : int {
  kDelivered = 0,
  kUsage = 64,        // EX_USAGE: the command line is wrong
  kNotMail = 65,      // EX_DATAERR: the input is no mail
  kNoUser = 67,       // EX_NOUSER: nobody on the board has that address
  kCannotCreate = 73, // EX_CANTCREAT: the message file cannot be made
  kIoError = 74,      // EX_IOERR: reading or writing failed
  kTryLater = 75,     // EX_TEMPFAIL: the server is to try again later
  kConfig = 78,       // EX_CONFIG: PTK.CFG is one the tosser would refuse
};

}  // namespace receive
