// SPDX-License-Identifier: Apache-2.0
#include "receive/cp437_text.h"

#include "platform/charset.h"

namespace receive {
namespace {

// Turns mail text into CP437 whose only bytes below 0x20 are TAB and LF. cp437 has converted do
// the change of charset, then filters the result byte by byte. A charset name is handed on only
// once plausible_charset accepts it; a refused name or a failed conversion falls back to UTF-8.
bool is_charset_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == ':' || c == '(' || c == ')';
}

std::string converted(std::string_view text, std::string_view charset) {
  if (!charset.empty() && plausible_charset(charset)) {
    const std::string name(charset);
    if (dos::Result<std::string> r = dos::to_cp437(text, name.c_str())) return std::move(*r);
  }
  dos::Result<std::string> r = dos::to_cp437(text, "UTF-8");
  // Text that is not valid as UTF-8 either becomes one '?' for each input byte.
  return r ? std::move(*r) : std::string(text.size(), '?');
}

}  // namespace

bool plausible_charset(std::string_view charset) {
  if (charset.empty() || charset.size() > 40) return false;
  for (char c : charset)
    if (!is_charset_char(c)) return false;
  return true;
}

std::string cp437(std::string_view text, std::string_view charset) {
  std::string s = converted(text, charset);
  std::string out;
  out.reserve(s.size());
  // "a\r\nb\rc" comes out as "a\nb\nc".
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;  // CR LF is one line end
    if (c == '\r')
      out += '\n';  // a CR alone ends a line too
    else if (c == '\n' || c == '\t' || c >= 0x20)
      out += static_cast<char>(c);
    else
      out += '?';
  }
  return out;
}

}  // namespace receive
