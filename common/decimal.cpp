// SPDX-License-Identifier: Apache-2.0
#include "common/decimal.h"

namespace decimal {

std::int16_t to_int16(const char* text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p == 0x20 || (*p >= 0x09 && *p <= 0x0D)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  // Unsigned, so that a long row of digits wraps round instead of overflowing, which is undefined
  // for signed types. "-1" becomes 0xFFFFFFFF, whose low 16 bits are -1.
  std::uint32_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) value = value * 10u + static_cast<std::uint32_t>(*p - '0');
  if (negative) value = 0u - value;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFFu));
}

}  // namespace decimal
