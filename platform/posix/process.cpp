// SPDX-License-Identifier: Apache-2.0
#include <csignal>

#include "platform/process.h"

namespace dos {

Status survive_failed_writes() {
  if (std::signal(SIGPIPE, SIG_IGN) == SIG_ERR) return last_error("SIGPIPE");
  // Past the file-size limit write() then returns EFBIG, as it returns EPIPE for a closed pipe.
  if (std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR) return last_error("SIGXFSZ");
  return {};
}

}  // namespace dos
