// SPDX-License-Identifier: Apache-2.0
#include "receive/addressee.h"

#include "common/decimal.h"
#include "common/user_list.h"

namespace receive {

std::string local_part(std::string_view recipient) {
  const auto at = recipient.rfind('@');
  std::string_view local = at == std::string_view::npos ? recipient : recipient.substr(0, at);
  if (const auto plus = local.find('+'); plus != std::string_view::npos && plus > 0) local = local.substr(0, plus);
  return std::string(local);
}

dos::Result<std::int16_t> addressee(const cfg::Config& c, const std::string& local) {
  // A number is that user, when the list holds one; INTERNET.DAT cannot
  // carry every one (record::carries), whom the caller tells apart once the
  // list has them.
  if (const std::int16_t number = decimal::to_int16(local.c_str()); number != 0) {
    const dos::Result<bool> held = users::holds_user(c, number);
    if (!held) return held.status();
    return *held ? number : std::int16_t{0};
  }
  users::Watch quiet;
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string name = local;
    if (attempt == 1) {
      if (name.find('_') == std::string::npos) break;
      for (char& ch : name)
        if (ch == '_') ch = ' ';
    }
    const dos::Result<std::int16_t> found = users::find_user(c, name.c_str(), quiet);
    if (!found || *found != 0) return found;
  }
  return std::int16_t{0};
}

}  // namespace receive
