// SPDX-License-Identifier: Apache-2.0
#include "platform/delay.h"

#include "platform/win_io.h"

namespace dos {

// Nothing cuts Sleep short.
void delay_ms(unsigned ms) { ::Sleep(ms); }

}  // namespace dos
