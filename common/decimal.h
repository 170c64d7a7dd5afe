// SPDX-License-Identifier: Apache-2.0
// Decimal text to a 16-bit number, the one rule both the configuration file
// and a numeric addressee are read by.
#pragma once

#include <cstdint>

namespace decimal {

// Leading blanks and control bytes 0x09 to 0x0D are skipped; one optional
// sign directly before the digits; digits up to the first other byte (none
// gives 0); accumulated modulo 2^32, negated after a minus sign, and the low
// 16 bits taken as a signed value.  So 65538 is 2 and 40000 is -25536.
std::int16_t to_int16(const char* text);

}  // namespace decimal
