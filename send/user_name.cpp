// SPDX-License-Identifier: Apache-2.0
#include "send/user_name.h"

#include <charconv>

namespace send {
namespace {

// The board's letter tables: a to z and the CP437 letters ç ä å é ü ö ñ,
// with their capitals A to Z and Ç Ä Å É Ü Ö Ñ at the same places.
constexpr std::string_view kLower = "abcdefghijklmnopqrstuvwxyz\x87\x84\x86\x82\x81\x94\xa4";
constexpr std::string_view kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ\x80\x8e\x8f\x90\x9a\x99\xa5";
static_assert(kLower.size() == kUpper.size(), "each letter has its capital");

char upcase(char c) {
  const auto at = kLower.find(c);
  return at == std::string_view::npos ? c : kUpper[at];
}
char locase(char c) {
  const auto at = kUpper.find(c);
  return at == std::string_view::npos ? c : kLower[at];
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upcase(a[i]) != upcase(b[i])) return false;
  return true;
}

std::optional<std::uint16_t> number(std::string_view digits) {
  unsigned n = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || n == 0 || n > 65535)
    return std::nullopt;
  return static_cast<std::uint16_t>(n);
}

constexpr std::string_view kForwardedTo = "Forwarded to ";
constexpr std::string_view kFrom = " from ";

}  // namespace

std::optional<NamedUser> named_user(std::string_view text) {
  const auto hash = text.rfind(" #");
  if (hash == std::string_view::npos || hash == 0) return std::nullopt;
  NamedUser u;
  u.name = std::string(text.substr(0, hash));
  std::string_view rest = text.substr(hash + 2);
  if (const auto at = rest.find(" @"); at != std::string_view::npos) {
    u.node = number(rest.substr(at + 2));
    if (!u.node) return std::nullopt;
    rest = rest.substr(0, at);
  }
  const std::optional<std::uint16_t> unum = number(rest);
  if (!unum) return std::nullopt;
  u.unum = *unum;
  return u;
}

std::string shown_name(std::string_view alias) {
  std::string out;
  char last = ' ';
  for (const char c : alias) {
    out += last == ' ' || last == '-' || last == '.' ? upcase(c) : locase(c);
    last = c;
  }
  return out;
}

bool names_alias(const NamedUser& u, std::string_view alias) { return same_name(u.name, alias); }

std::string as_written(const NamedUser& u) {
  return u.name + " #" + std::to_string(u.unum) + (u.node ? " @" + std::to_string(*u.node) : "");
}

std::string display_name(std::string_view sender_line, std::string_view alias, std::uint16_t unum) {
  const std::optional<NamedUser> u = named_user(sender_line);
  if (u && u->unum == unum && names_alias(*u, alias)) return u->name;
  return shown_name(alias);
}

std::optional<NamedUser> forwarded_by(std::string_view last_line) {
  if (!last_line.starts_with(kForwardedTo) || !last_line.ends_with('.')) return std::nullopt;
  last_line.remove_suffix(1);
  const auto from = last_line.rfind(kFrom);
  if (from == std::string_view::npos || from < kForwardedTo.size()) return std::nullopt;
  return named_user(last_line.substr(from + kFrom.size()));
}

}  // namespace send
