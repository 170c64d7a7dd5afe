// SPDX-License-Identifier: Apache-2.0
// Standard input read whole, as bytes: the mail a mail server hands a
// delivery program.
#pragma once

#include <string>

#include "platform/status.h"

namespace dos {

// Every byte of standard input up to its end; ENOMEM when it does not fit
// in memory, the read's failure otherwise.
Result<std::string> read_standard_input();

}  // namespace dos
