// SPDX-License-Identifier: Apache-2.0
#include "send/addresses.h"

#include <cstring>

#include "common/user_address.h"
#include "common/user_list.h"
#include "platform/text_mode.h"

namespace send {

std::optional<std::string> recipient(std::string_view typed) {
  while (!typed.empty() && typed.front() == ' ') typed.remove_prefix(1);
  while (!typed.empty() && typed.back() == ' ') typed.remove_suffix(1);
  if (const auto open = typed.rfind('<'); open != std::string_view::npos && typed.ends_with('>')) {
    // What comes before is a name only: another address there, or a
    // list, is not one mailbox.
    if (typed.substr(0, open).find_first_of("@<>,") != std::string_view::npos) return std::nullopt;
    typed = typed.substr(open + 1, typed.size() - open - 2);
  }
  if (typed.empty() || typed.size() > kMostAddress) return std::nullopt;
  std::string address;
  for (const char c : typed) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u <= 32 || u >= 127 || std::strchr(",<>()[]\\\";:", c) != nullptr) return std::nullopt;
    address += dos::to_lower(c);
  }
  const auto at = address.find('@');
  if (at == std::string::npos || address.find('@', at + 1) != std::string::npos) return std::nullopt;
  // A dot-atom on both sides, as a mail server takes it unquoted: no dot
  // at either end or twice in a row; the domain of letters, digits and '-'.
  const auto dot_atom = [](std::string_view part, bool domain) {
    if (part.empty() || part.front() == '.' || part.back() == '.' || part.find("..") != std::string_view::npos)
      return false;
    for (const char c : part)
      if (c != '.' && !(domain ? (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' : users::local_char(c) || c == '+'))
        return false;
    return true;
  };
  if (!dot_atom(std::string_view(address).substr(0, at), false) || !dot_atom(std::string_view(address).substr(at + 1), true))
    return std::nullopt;
  return address;
}

dos::Result<std::optional<Sender>> sender(const cfg::Config& c, std::uint16_t unum, std::string_view domain) {
  if (unum == 0 || unum >= static_cast<std::uint16_t>(c.MAXUSERS > 0 ? c.MAXUSERS : 0)) return std::optional<Sender>();
  // Past the end of the list is no user; a read that fails is the
  // board's trouble, never a sign of one.
  const dos::Result<bool> held = users::holds_user(c, static_cast<std::int16_t>(unum));
  if (!held) return held.status();
  if (!*held) return std::optional<Sender>();
  const dos::Result<users::userrec> u = users::read_userrec(c, static_cast<std::int16_t>(unum));
  if (!u) return u.status();
  const std::string alias(reinterpret_cast<const char*>(u->name),
                          strnlen(reinterpret_cast<const char*>(u->name), users::kNameLen));
  if (alias.empty()) return std::optional<Sender>();  // a record nobody holds
  Sender s{alias, std::to_string(unum) + "@" + std::string(domain)};
  // The address rule ptk-receive looks the address up by: the alias
  // folded, when that is no other user's too.
  if (const std::string local = users::local_part_of(alias); !local.empty()) {
    const dos::Result<std::vector<std::int16_t>> named = users::users_named(c, local);
    if (!named) return named.status();
    if (*named == std::vector<std::int16_t>{static_cast<std::int16_t>(unum)}) s.address = local + "@" + std::string(domain);
  }
  return std::optional<Sender>(s);
}

}  // namespace send
