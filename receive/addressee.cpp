// SPDX-License-Identifier: Apache-2.0
#include "receive/addressee.h"

#include "common/decimal.h"
#include "common/user_address.h"
#include "common/user_list.h"
#include "receive/cp437_text.h"

namespace receive {

std::string local_part(std::string_view recipient) {
  const auto at = recipient.rfind('@');
  std::string_view local = at == std::string_view::npos ? recipient : recipient.substr(0, at);
  if (const auto plus = local.find('+'); plus != std::string_view::npos && plus > 0) local = local.substr(0, plus);
  return std::string(local);
}

dos::Result<std::vector<std::int16_t>> addressees(const cfg::Config& c, const std::string& local) {
  // A number is that user, when the list holds one; INTERNET.DAT cannot
  // carry every one (record::carries), whom the caller tells apart once the
  // list has them.
  if (const std::int16_t number = decimal::to_int16(local.c_str()); number != 0) {
    const dos::Result<bool> held = users::holds_user(c, number);
    if (!held) return held.status();
    return *held ? std::vector<std::int16_t>{number} : std::vector<std::int16_t>{};
  }
  return users::users_named(c, cp437(local));
}

}  // namespace receive
