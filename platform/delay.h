// SPDX-License-Identifier: Apache-2.0
// Waits timed by the system clock, as DOS programs pause for the user.
#pragma once

namespace dos {

// Waits `ms` milliseconds; a signal that is caught does not cut it short.
void delay_ms(unsigned ms);

}  // namespace dos
