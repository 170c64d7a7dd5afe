// SPDX-License-Identifier: Apache-2.0
// What each host does for charset.h.  Only the files of platform/ include
// this.
#pragma once

#include <array>
#include <string>

#include "platform/status.h"

namespace dos::detail {

// The UTF-8 forms of the code page 437 characters 0x80 to 0xFF, by the
// host's own table, into `high` in that order.  Fails when the host cannot
// convert from CP437, or not one of them.
Status cp437_high_half(std::array<std::string, 128>& high);

}  // namespace dos::detail
