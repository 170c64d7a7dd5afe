// SPDX-License-Identifier: Apache-2.0
#include "platform/delay.h"

#include "platform/windows/io.h"

namespace dos {

// Nothing cuts Sleep short.
void delay_ms(unsigned ms) { ::Sleep(ms); }

}  // namespace dos
