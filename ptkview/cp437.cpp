// SPDX-License-Identifier: Apache-2.0
#include "ptkview/cp437.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <array>
#include <cerrno>

namespace view {
namespace {

// The UTF-8 forms of the bytes 0x80 to 0xFF.
std::array<std::string, 128> high_half;
// Set only once fill() has done all 128 entries; an entry not yet filled is an empty string, and
// append_cp437() would drop that character without a sign.
bool loaded = false;

#ifdef _WIN32

dos::Status utf8_of(unsigned char byte, std::string& out) {
  const char in = static_cast<char>(byte);
  wchar_t wide[2];
  // The input length is given as 1, so no NUL is converted: n counts only the UTF-16 units of the
  // character, and m below only its UTF-8 bytes.
  const int n = ::MultiByteToWideChar(437, MB_ERR_INVALID_CHARS, &in, 1, wide, 2);
  if (n <= 0) return dos::Status(EILSEQ, ::GetLastError(), "code page 437");
  char utf8[8];
  const int m = ::WideCharToMultiByte(CP_UTF8, 0, wide, n, utf8, sizeof utf8, nullptr, nullptr);
  if (m <= 0) return dos::Status(EILSEQ, ::GetLastError(), "UTF-8");
  out.assign(utf8, static_cast<std::size_t>(m));
  return {};
}

dos::Status fill() {
  for (unsigned b = 0x80; b <= 0xFF; ++b)
    if (const dos::Status s = utf8_of(static_cast<unsigned char>(b), high_half[b - 0x80]); !s) return s;
  return {};
}

#else

dos::Status fill() {
  const iconv_t cd = ::iconv_open("UTF-8", "CP437");
  if (cd == reinterpret_cast<iconv_t>(-1)) return dos::Status(errno, "iconv from CP437");
  dos::Status status;
  for (unsigned b = 0x80; b <= 0xFF; ++b) {
    char in = static_cast<char>(b);
    char utf8[8];
    char* from = &in;
    char* to = utf8;
    std::size_t in_left = 1, out_left = sizeof utf8;
    if (::iconv(cd, &from, &in_left, &to, &out_left) == static_cast<std::size_t>(-1)) {
      status = dos::Status(errno, "iconv from CP437");
      // Leaves the loop rather than the function, so that the descriptor is still closed; errno is
      // already kept in `status`.
      break;
    }
    // iconv counts out_left down by what it wrote: 0x80 (C with cedilla) takes two bytes, leaving
    // 6, and 8 - 6 = 2.
    high_half[b - 0x80].assign(utf8, sizeof utf8 - out_left);
  }
  ::iconv_close(cd);
  return status;
}

#endif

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
