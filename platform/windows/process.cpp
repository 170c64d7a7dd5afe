// SPDX-License-Identifier: Apache-2.0
#include "platform/process.h"

namespace dos {

// A full disk, a write to a pipe whose reader has gone: each fails the
// WriteFile that meets it, which is reported as any other failure.
Status survive_failed_writes() { return {}; }

}  // namespace dos
