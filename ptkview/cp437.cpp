// SPDX-License-Identifier: Apache-2.0
#include "ptkview/cp437.h"

#include <array>

#include "platform/charset.h"

namespace view {
namespace {

// The UTF-8 forms of the bytes 0x80 to 0xFF.
std::array<std::string, 128> high_half;
bool loaded = false;

// The bytes of one UTF-8 character that begins with `lead`.
std::size_t utf8_length(unsigned char lead) { return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

dos::Status fill() {
  std::string high;
  for (unsigned b = 0x80; b <= 0xFF; ++b) high += static_cast<char>(b);
  const dos::Result<std::string> utf8 = dos::cp437_to_utf8(high);
  if (!utf8) return utf8.status();
  // Every byte is one character, in order.
  std::size_t at = 0;
  for (std::string& each : high_half) {
    const std::size_t n = at < utf8->size() ? utf8_length(static_cast<unsigned char>((*utf8)[at])) : 0;
    each = utf8->substr(at, n);
    at += n;
  }
  return {};
}

}  // namespace

dos::Status load_cp437() {
  if (loaded) return {};
  const dos::Status s = fill();
  // After a failure this stays false, so a later call fills the table again from 0x80.
  loaded = s.ok();
  return s;
}

void append_cp437(std::string& out, unsigned char byte) {
  if (byte < 0x80) {
    out += static_cast<char>(byte);
    return;
  }
  out += high_half[byte - 0x80];
}

}  // namespace view
