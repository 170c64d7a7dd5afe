// SPDX-License-Identifier: Apache-2.0
#include "common/netmail_layout.h"

#include "platform/text_mode.h"

namespace netmail {

// Turns a directory entry's name into its message number, checking the name's shape before its
// digits.
long message_number(std::string_view name) {
  const auto dot = name.find('.');
  // Exactly three characters must follow the first dot, so ext[0] to ext[2] exist below and
  // 1.MSG.BAK is refused.
  if (dot == std::string_view::npos || dot == 0 || name.size() != dot + 4) return -1;
  const std::string_view ext = name.substr(dot + 1);
  if (dos::to_upper(ext[0]) != 'M' || dos::to_upper(ext[1]) != 'S' || dos::to_upper(ext[2]) != 'G') return -1;
  // 007.MSG is refused, but 0.MSG passes and gives 0.
  if (name[0] == '0' && dot > 1) return -1;
  constexpr long kMost = 1000000000;  // any number this long is past every threshold
  long n = 0;
  for (std::size_t i = 0; i < dot; ++i) {
    if (name[i] < '0' || name[i] > '9') return -1;
    n = n < kMost ? n * 10 + (name[i] - '0') : kMost;
  }
  return n;
}

}  // namespace netmail
