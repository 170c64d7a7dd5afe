// SPDX-License-Identifier: Apache-2.0
#include "send/addresses.h"

#include <cstring>

#include "common/names_list.h"
#include "common/user_list.h"

namespace send {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The characters of a local part (RFC 5322 atext) but '+', which
// ptk-receive takes as the start of a detail.
bool local_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || std::strchr("!#$%&'*/=?^_`{|}~-", c) != nullptr;
}

// The alias as a dot-atom local part, or empty when it makes none.
std::string local_part_of(std::string_view alias) {
  std::string local;
  for (const char c : alias) {
    const char l = c == ' ' ? '.' : lower(c);
    if (l != '.' && !local_char(l)) return {};
    if (l == '.' && (local.empty() || local.back() == '.')) return {};
    local += l;
  }
  if (local.empty() || local.back() == '.') return {};
  return local;
}

}  // namespace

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
    address += lower(c);
  }
  const auto at = address.find('@');
  if (at == std::string::npos || address.find('@', at + 1) != std::string::npos) return std::nullopt;
  // A dot-atom on both sides, as a mail server takes it unquoted: no dot
  // at either end or twice in a row; the domain of letters, digits and '-'.
  const auto dot_atom = [](std::string_view part, bool domain) {
    if (part.empty() || part.front() == '.' || part.back() == '.' || part.find("..") != std::string_view::npos)
      return false;
    for (const char c : part)
      if (c != '.' && !(domain ? (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' : local_char(c) || c == '+'))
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
  const std::string alias = users::alias_of(*u);
  if (alias.empty()) return std::optional<Sender>();  // a record nobody holds
  Sender s{alias, std::to_string(unum) + "@" + std::string(domain)};
  if (const std::string local = local_part_of(alias); !local.empty()) {
    users::Watch quiet;
    const dos::Result<std::int16_t> found = users::find_user(c, local.c_str(), quiet);
    if (!found) return found.status();
    // The name goes back to this user only where the board's own index
    // gives it this user too.
    if (*found == static_cast<std::int16_t>(unum)) {
      const dos::Result<users::Vouched> vouched = users::vouch_for(c, *found);
      if (!vouched) return vouched.status();
      if (vouched->vouches()) s.address = local + "@" + std::string(domain);
    }
  }
  return std::optional<Sender>(s);
}

}  // namespace send
