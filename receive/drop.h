// SPDX-License-Identifier: Apache-2.0
// New messages put into the netmail directory, whole, under free numbers,
// all of them or none.
#pragma once

#include <string>
#include <vector>

#include "common/netmail_drop.h"

namespace receive {

using netmail::Dropped;
using netmail::finish;
using netmail::free_number;

// The drop of common/netmail_drop.h, its temporary files named for ptk-receive.
inline Dropped drop(const cfg::Config& c, const std::vector<std::string>& messages) {
  return netmail::drop(c, messages, "ptk-receive");
}

}  // namespace receive
