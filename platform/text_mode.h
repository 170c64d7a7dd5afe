// SPDX-License-Identifier: Apache-2.0
// The two byte rules of DOS text that every program here follows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dos {

// Writing in DOS text mode: an LF goes out as CR LF, every other byte as
// it is.  `p` has room for two bytes; returns where the next byte goes.
inline char* put_text_mode(char* p, char c) {
  if (c == '\n') *p++ = '\r';
  *p++ = c;
  return p;
}

// `text` in DOS text mode at `p`, which has room for twice its length.
inline char* put_text_mode(char* p, std::string_view text) {
  for (char c : text) p = put_text_mode(p, c);
  return p;
}

// Appends `text` in DOS text mode.
inline void append_text_mode(std::string& out, std::string_view text) {
  const std::size_t at = out.size();
  out.resize(at + 2 * text.size());
  char* const end = put_text_mode(out.data() + at, text);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

// Case as DOS changes it: only the ASCII letters A to Z and a to z.
constexpr char to_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }
constexpr char to_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }

}  // namespace dos
