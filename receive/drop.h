// SPDX-License-Identifier: Apache-2.0
// A new message put into the netmail directory, whole, under a free number.
#pragma once

#include <string_view>

#include "common/netmail_drop.h"

namespace receive {

using netmail::Dropped;
using netmail::free_number;

// The drop of common/netmail_drop.h, its temporary files named for ptk-receive.
inline dos::Result<Dropped> drop(const cfg::Config& c, std::string_view message) {
  return netmail::drop(c, message, "ptk-receive");
}

}  // namespace receive
