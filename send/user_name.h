// SPDX-License-Identifier: Apache-2.0
// A user of the board as its texts name one: "Night Owl #12 @1", the name
// as the board shows it (each word capitalised), the user number and the
// node.  The board writes it as the sender line of every mail, and into
// the line it adds to a mail a user forwards:
//
//   Forwarded to ADDRESS from Night Owl #12 @1.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace send {

struct NamedUser {
  std::string name;                  // CP437, as written
  std::uint16_t unum = 0;
  std::optional<std::uint16_t> node;  // none when the text gives no "@node"
};

// The user `text` names, "NAME #N" or "NAME #N @S" with nothing after it,
// or nothing.
std::optional<NamedUser> named_user(std::string_view text);

// The alias as the board shows it: the first letter of each word (after a
// blank, '-' or '.') in upper case, the others in lower case, with the
// board's own letter tables (CP437's letters with an accent among them).
std::string shown_name(std::string_view alias);

// Whether `u` names the user whose alias is `alias` (by that alias, in any
// case of its letters).
bool names_alias(const NamedUser& u, std::string_view alias);

// "Night Owl #12 @1", or "Night Owl #12" without a node.
std::string as_written(const NamedUser& u);

// The name a mail from user `unum` whose alias is `alias` goes out under:
// the one its sender line gives, where that line names this user by this
// alias, else the alias as the board shows it.
std::string display_name(std::string_view sender_line, std::string_view alias, std::uint16_t unum);

// The forwarder a mail's last line names, when it is the line the board
// adds to a forwarded mail, "Forwarded to ... from NAME #N @S.", or
// nothing.
std::optional<NamedUser> forwarded_by(std::string_view last_line);

}  // namespace send
