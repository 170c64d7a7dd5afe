#include "ptk/user_line.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "platform/console.h"
#include "platform/dos_stdout.h"

// PTK_PLAIN_SCAN builds the byte-by-byte scan on x86 too, so its tests run.
#if defined(__SSE2__) && !defined(PTK_PLAIN_SCAN)
#define PTK_SSE2_SCAN 1
#include <emmintrin.h>
#endif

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

// The length of the text of each field and whether it holds an LF.
struct Texts {
  unsigned alias, realname;  // bytes before the first NUL, at most the width
  bool plain;                // neither text holds an LF
};

#if defined(PTK_SSE2_SCAN)
// Sixteen bytes at a time: a bit for each byte equal to `c`.
unsigned matches16(const std::uint8_t* p, char c) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
}

// A field of 17 to 32 bytes as two overlapping pieces of 16, at its start
// and at its end (decode_userrec copies it in the same two pieces); a bit
// for each byte equal to `c`, and one just past the width.
template <std::size_t kWidth>
unsigned matches(const std::uint8_t* field, char c) {
  static_assert(kWidth > 16 && kWidth <= 32);
  return matches16(field, c) | matches16(field + kWidth - 16, c) << (kWidth - 16);
}

Texts texts_of(const userrec& u) {
  const unsigned alias_nul = matches<kNameLen>(u.name, '\0') | 1u << kNameLen;
  const unsigned real_nul = matches<kRealNameLen>(u.realname, '\0') | 1u << kRealNameLen;
  Texts t;
  t.alias = static_cast<unsigned>(std::countr_zero(alias_nul));
  t.realname = static_cast<unsigned>(std::countr_zero(real_nul));
  const unsigned lf = (matches<kNameLen>(u.name, '\n') & ((1u << t.alias) - 1)) |
                      (matches<kRealNameLen>(u.realname, '\n') & ((1u << t.realname) - 1));
  t.plain = lf == 0;
  return t;
}
#else
unsigned text_length(const std::uint8_t* field, std::size_t width, bool& lf) {
  std::size_t n = 0;
  for (; n < width && field[n] != 0; ++n) lf = lf || field[n] == '\n';
  return static_cast<unsigned>(n);
}

Texts texts_of(const userrec& u) {
  bool lf = false;
  Texts t;
  t.alias = text_length(u.name, kNameLen, lf);
  t.realname = text_length(u.realname, kRealNameLen, lf);
  t.plain = !lf;
  return t;
}
#endif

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
  const Texts t = texts_of(u);
  dos::con_column1();
  dos::con_clreol();
  char* const line = dos::out_room(kLongest);
  char* p = put_text(line, kAlias, sizeof kAlias - 1);
  p = t.plain ? put_plain<kNameLen>(p, u.name, t.alias) : put_field(p, u.name, kNameLen);
  p = put_text(p, kReal, sizeof kReal - 1);
  p = t.plain ? put_plain<kRealNameLen>(p, u.realname, t.realname) : put_field(p, u.realname, kRealNameLen);
  p = put_text(p, kNumber, sizeof kNumber - 1);
  p = put_number(p, unum);
  dos::out_put(static_cast<std::size_t>(p - line));
}

}  // namespace ptk
