// SPDX-License-Identifier: Apache-2.0
// What the console asks of the host: the screen its VT sequences go to,
// apart from standard output.  Only platform/ includes this.
#pragma once

#include <cstddef>

#include "platform/status.h"

namespace dos::detail {

// Opens the screen (Linux: the controlling terminal; Windows: the
// console); false when there is none.  Asked once.
bool console_open();

// Writes text and VT sequences onto it.
Status console_write(const char* bytes, std::size_t size);

}  // namespace dos::detail
