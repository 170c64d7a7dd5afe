#include "ptk/user_line.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "platform/console.h"
#include "platform/dos_stdout.h"

namespace ptk {
namespace {

constexpr char kAlias[] = "\rALIAS: ", kReal[] = "  REALN: ", kNumber[] = " USERN: ";

// The most a line can take: both names with every byte an LF, which goes
// out as CR LF, and a number stored as a word of eight bytes.
constexpr std::size_t kLongest = sizeof kAlias + 2 * kNameLen + sizeof kReal + 2 * kRealNameLen + sizeof kNumber + 8;

char* put_text(char* p, const char* text, std::size_t len) {
  std::memcpy(p, text, len);
  return p + len;
}

void store_le64(char* p, std::uint64_t w) {
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  std::memcpy(p, &w, sizeof w);
}

// The text of a field without an LF, `len` bytes: the whole field is
// copied, in moves of a size known here, and only `len` bytes of it count.
template <std::size_t kWidth>
char* put_plain(char* p, const std::uint8_t* field, std::size_t len) {
  std::memcpy(p, field, kWidth);
  return p + len;
}

// The text of a field in DOS text mode, an LF as CR LF, byte by byte.
char* put_field(char* p, const std::uint8_t* field, std::size_t width) {
  for (std::size_t i = 0; i < width && field[i] != 0; ++i) {
    if (field[i] == '\n') *p++ = '\r';
    *p++ = static_cast<char>(field[i]);
  }
  return p;
}

constexpr char kPairs[] =
    "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
    "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";

// Two digits from the table, the first in the low byte.
std::uint64_t pair(unsigned v) {
  const char* d = kPairs + 2 * v;
  return static_cast<std::uint64_t>(static_cast<unsigned char>(d[0])) |
         static_cast<std::uint64_t>(static_cast<unsigned char>(d[1])) << 8;
}

// A number in signed decimal.  A user number has at most five digits: they
// are put together two at a time in one word, whose leading zeros are then
// shifted out, and stored at once (`p` has room for eight bytes).
char* put_number(char* p, int value) {
  if (value < 0) {
    *p++ = '-';
    value = -value;
  }
  const auto v = static_cast<unsigned>(value) % 100000;
  const std::uint64_t digits = ('0' + v / 10000) | pair(v / 100 % 100) << 8 | pair(v % 100) << 24;
  const unsigned skip = v >= 10000 ? 0 : v >= 1000 ? 1 : v >= 100 ? 2 : v >= 10 ? 3 : 4;
  store_le64(p, digits >> (8 * skip));
  return p + 5 - skip;
}

}  // namespace

void show_userrec(const userrec& u, std::int16_t unum) {
  dos::con_column1();
  dos::con_clreol();
  char* const line = dos::out_room(kLongest);
  char* p = put_text(line, kAlias, sizeof kAlias - 1);
  const std::size_t alias = ::strnlen(reinterpret_cast<const char*>(u.name), kNameLen);
  const std::size_t realname = ::strnlen(reinterpret_cast<const char*>(u.realname), kRealNameLen);
  if (std::memchr(u.name, '\n', alias) == nullptr && std::memchr(u.realname, '\n', realname) == nullptr) {
    p = put_plain<kNameLen>(p, u.name, alias);
    p = put_text(p, kReal, sizeof kReal - 1);
    p = put_plain<kRealNameLen>(p, u.realname, realname);
  } else {
    p = put_field(p, u.name, kNameLen);
    p = put_text(p, kReal, sizeof kReal - 1);
    p = put_field(p, u.realname, kRealNameLen);
  }
  p = put_text(p, kNumber, sizeof kNumber - 1);
  p = put_number(p, unum);
  dos::out_put(static_cast<std::size_t>(p - line));
}

}  // namespace ptk
