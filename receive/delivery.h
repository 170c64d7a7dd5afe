// SPDX-License-Identifier: Apache-2.0
// One delivery, from the board's PTK.CFG to the message in its netmail
// directory, and what the mail server is told.
#pragma once

#include <string>

#include "receive/exit_status.h"
#include "receive/options.h"

namespace receive {

struct Outcome {
  int status = kDelivered;
  std::string message;  // the line for standard error, without "ptk-receive: "; empty when none
};

// Reads the mail from standard input and delivers it as `o` says.
Outcome deliver(const Options& o);

}  // namespace receive
