// SPDX-License-Identifier: Apache-2.0
#include "receive/addressee.h"

#include "common/user_list.h"

namespace receive {

std::string local_part(std::string_view recipient) {
  const auto at = recipient.rfind('@');
  std::string_view local = at == std::string_view::npos ? recipient : recipient.substr(0, at);
  if (const auto plus = local.find('+'); plus != std::string_view::npos && plus > 0) local = local.substr(0, plus);
  return std::string(local);
}

dos::Result<std::int16_t> addressee(const cfg::Config& c, const std::string& local) {
  users::Watch quiet;
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string name = local;
    if (attempt == 1) {
      if (name.find('_') == std::string::npos) break;
      for (char& ch : name)
        if (ch == '_') ch = ' ';
    }
    const dos::Result<users::Found> found = users::find_user(c, name.c_str(), quiet);
    if (!found) return found.status();
    if (!found->read) return found->read;
    if (found->unum != 0) return found->unum;
  }
  return std::int16_t{0};
}

}  // namespace receive
