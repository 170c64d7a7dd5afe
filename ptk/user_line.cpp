// SPDX-License-Identifier: Apache-2.0
#include "ptk/user_line.h"

#include <charconv>
#include <cstddef>
#include <cstring>

#include "platform/console.h"
#include "platform/dos_stdout.h"
#include "platform/text_mode.h"

namespace ptk {
namespace {

constexpr char kAlias[] = "\rALIAS: ", kReal[] = "  REALN: ", kNumber[] = " USERN: ";

// The most a line can take: both names with every byte an LF, which goes
// out as CR LF, and a number of six characters.
constexpr std::size_t kLongest = sizeof kAlias + 2 * users::kNameLen + sizeof kReal + 2 * users::kRealNameLen + sizeof kNumber + 6;

char* put_text(char* p, const char* text, std::size_t len) {
  std::memcpy(p, text, len);
  return p + len;
}

// The text of a field, up to its first NUL and never beyond `width`.
char* put_field(char* p, const std::uint8_t* field, std::size_t width) {
  for (std::size_t i = 0; i < width && field[i] != 0; ++i) p = dos::put_text_mode(p, static_cast<char>(field[i]));
  return p;
}

}  // namespace

// At level 2 a lookup on a big board writes millions of these lines, so
// each is put together in place in the output buffer (dos::out_room) rather
// than formatted and copied.
void show_userrec(const userrec& u, std::int16_t unum) {
  dos::con_column1();
  dos::con_clreol();
  char* const line = dos::out_room(kLongest);
  char* p = put_text(line, kAlias, sizeof kAlias - 1);
  p = put_field(p, u.name, users::kNameLen);
  p = put_text(p, kReal, sizeof kReal - 1);
  p = put_field(p, u.realname, users::kRealNameLen);
  p = put_text(p, kNumber, sizeof kNumber - 1);
  p = std::to_chars(p, line + kLongest, unum).ptr;
  dos::out_put(static_cast<std::size_t>(p - line));
}

}  // namespace ptk
