// SPDX-License-Identifier: Apache-2.0
#include "platform/charset.h"
#include "platform/charset_host.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace dos {
namespace {

// One conversion descriptor, closed when it goes.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Converts all of `in` through `cd`, appending to `out`.  Where the input
// stops (a byte that is not valid, a character the target lacks, an
// incomplete one at the end) `unit` bytes are skipped and a '?' stands for
// them in the output, as `question` bytes.
void convert(iconv_t cd, std::string_view in, std::size_t unit, std::string_view question, std::string& out) {
  char* src = const_cast<char*>(in.data());
  std::size_t left = in.size();
  char buffer[4096];
  while (true) {
    char* dst = buffer;
    std::size_t room = sizeof buffer;
    const std::size_t done = iconv(cd, left > 0 ? &src : nullptr, &left, &dst, &room);
    const int why = errno;
    out.append(buffer, static_cast<std::size_t>(dst - buffer));
    if (done != static_cast<std::size_t>(-1)) {
      if (left == 0) break;
      continue;
    }
    if (why == E2BIG) continue;
    // EILSEQ or EINVAL: the input cannot go on from here.
    out += question;
    const std::size_t skip = left < unit ? left : unit;
    src += skip;
    left -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    if (left == 0) break;
  }
  // The shift sequence that ends the output, where the target has one.
  char* dst = buffer;
  std::size_t room = sizeof buffer;
  iconv(cd, nullptr, nullptr, &dst, &room);
  out.append(buffer, static_cast<std::size_t>(dst - buffer));
}

}  // namespace

Result<std::string> to_cp437(std::string_view text, const char* charset) {
  // In two steps, so that an invalid byte and a character CP437 lacks can
  // each be told apart and become one '?': first to UCS-4 a byte at a time
  // where the input is not valid, then to CP437 a character at a time.
  const Converter decode("UCS-4LE", charset);
  if (!decode.ok()) return Status(errno, "iconv_open");
  const Converter encode("CP437//TRANSLIT", "UCS-4LE");
  if (!encode.ok()) return Status(errno, "iconv_open");
  std::string wide;
  convert(decode.get(), text, 1, std::string_view("?\0\0\0", 4), wide);
  std::string out;
  convert(encode.get(), wide, 4, "?", out);
  return out;
}

namespace detail {

Status cp437_high_half(std::array<std::string, 128>& high) {
  const Converter to_utf8("UTF-8", "CP437");
  if (!to_utf8.ok()) return Status(errno, "iconv from CP437");
  for (unsigned b = 0x80; b <= 0xFF; ++b) {
    char in = static_cast<char>(b);
    char utf8[8];
    char* from = &in;
    char* to = utf8;
    std::size_t in_left = 1, out_left = sizeof utf8;
    if (::iconv(to_utf8.get(), &from, &in_left, &to, &out_left) == static_cast<std::size_t>(-1))
      return Status(errno, "iconv from CP437");
    high[b - 0x80].assign(utf8, sizeof utf8 - out_left);
  }
  return {};
}

}  // namespace detail

}  // namespace dos
