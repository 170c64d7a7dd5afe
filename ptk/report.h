// SPDX-License-Identifier: Apache-2.0
// What a run tells the sysop at every debug level.  A run that told
// anything ends with exit status 1, so that cron mails the sysop and a
// systemd unit fails exactly when something needs a look.
#pragma once

#include "platform/status.h"

namespace ptk {

// printf into standard output (DOS text mode), and the run has something
// to report.
void report(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The line after a refusal about the file `name`, with the system's
// reason: "\n\rINTERNET.DAT: Permission denied\n\r".
void report_reason(const char* name, const dos::Status& why);

// Whether report() was called in this run.
bool reported();

}  // namespace ptk
