// SPDX-License-Identifier: Apache-2.0
#include "ptk/report.h"

#include <cstdarg>

#include "platform/dos_stdout.h"

namespace ptk {
namespace {
// Set by report() and never cleared, so a single report makes run() return 1 even when every later
// message is delivered.
bool told = false;
}  // namespace

void report(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  dos::out_vprintf(format, ap);
  va_end(ap);
  told = true;
}

void report_reason(const char* name, const dos::Status& why) { report("\n\r%s: %s\n\r", name, why.reason().c_str()); }

bool reported() { return told; }

}  // namespace ptk
