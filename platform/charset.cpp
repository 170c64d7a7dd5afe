// SPDX-License-Identifier: Apache-2.0
// CP437 as UTF-8 by a table of the host's, the same on every host.
#include "platform/charset.h"

#include "platform/charset_host.h"

namespace dos {

std::string Cp437Utf8::text(std::string_view cp437) const {
  std::string out;
  out.reserve(cp437.size());
  for (const char c : cp437) append(out, static_cast<unsigned char>(c));
  return out;
}

const Cp437Utf8& cp437_utf8() {
  static const Cp437Utf8 table = [] {
    Cp437Utf8 t;
    t.status_ = detail::cp437_high_half(t.high_);
    if (!t.status_) t.high_.fill("?");
    return t;
  }();
  return table;
}

Result<std::string> cp437_to_utf8(std::string_view text) {
  const Cp437Utf8& table = cp437_utf8();
  if (!table.status()) return table.status();
  return table.text(text);
}

}  // namespace dos
