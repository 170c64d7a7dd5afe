// SPDX-License-Identifier: Apache-2.0
#include "ptk/accept_config.h"

#include "platform/dos_stdout.h"

namespace ptk {

// cfg::refusal answers with the sentence to tell; an empty one accepts the configuration, and
// nothing is printed.
bool accept_config(cfg::Config& c) {
  const std::string why = cfg::refusal(c);
  if (why.empty()) return true;
  dos::out_printf("\n\n\r %s!\a\n\r", why.c_str());
  return false;
}

}  // namespace ptk
