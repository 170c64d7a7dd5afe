// SPDX-License-Identifier: Apache-2.0
#include "ptk/blake2b.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace ptk {
namespace {

constexpr std::uint64_t kIv[8] = {0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b, 0xa54ff53a5f1d36f1,
                                  0x510e527fade682d1, 0x9b05688c2b3e6c1f, 0x1f83d9abfb41bd6b, 0x5be0cd19137e2179};

constexpr std::uint8_t kSigma[12][16] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
    {11, 8, 12, 0, 5, 2, 15, 13, 10, 14, 3, 6, 7, 1, 9, 4}, {7, 9, 3, 1, 13, 12, 11, 14, 2, 6, 5, 10, 4, 0, 15, 8},
    {9, 0, 5, 7, 2, 4, 10, 15, 14, 1, 11, 12, 6, 8, 3, 13}, {2, 12, 6, 10, 0, 11, 8, 3, 4, 13, 7, 5, 15, 14, 1, 9},
    {12, 5, 1, 15, 14, 13, 4, 10, 0, 7, 6, 3, 9, 2, 8, 11}, {13, 11, 7, 14, 12, 1, 3, 9, 5, 0, 15, 4, 8, 6, 2, 10},
    {6, 15, 14, 9, 11, 3, 0, 8, 12, 2, 13, 7, 1, 4, 10, 5}, {10, 2, 8, 4, 7, 6, 1, 5, 15, 11, 9, 14, 3, 12, 13, 0},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3}};
constexpr std::size_t kRounds = std::size(kSigma);

constexpr std::size_t kBlock = 128;
constexpr std::size_t kDigestLen = std::tuple_size_v<Digest>;

constexpr std::uint64_t rotr(std::uint64_t x, int n) { return (x >> n) | (x << (64 - n)); }

// The little-endian word at `p`: one load where the host is little-endian.
std::uint64_t load64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) {
    std::uint64_t w = 0;
    for (int i = 0; i < 8; ++i, v >>= 8) w = (w << 8) | (v & 0xff);
    v = w;
  }
  return v;
}

// The working state of one compression: sixteen words that, every index
// below being a constant, the compiler keeps in registers where it can.
// The rounds are forced inline: left to itself, GCC calls some of them out
// of line and the state goes through memory.
struct Work {
  std::uint64_t v[16];
};

[[gnu::always_inline]] inline void g(std::uint64_t& a, std::uint64_t& b, std::uint64_t& c, std::uint64_t& d,
                                     std::uint64_t x, std::uint64_t y) {
  a = a + b + x;
  d = rotr(d ^ a, 32);
  c = c + d;
  b = rotr(b ^ c, 24);
  a = a + b + y;
  d = rotr(d ^ a, 16);
  c = c + d;
  b = rotr(b ^ c, 63);
}

// Round `R`, its message schedule known when compiled.
template <std::size_t R>
[[gnu::always_inline]] inline void round(Work& w, const std::uint64_t (&m)[16]) {
  constexpr const std::uint8_t* s = kSigma[R];
  std::uint64_t* v = w.v;
  g(v[0], v[4], v[8], v[12], m[s[0]], m[s[1]]);
  g(v[1], v[5], v[9], v[13], m[s[2]], m[s[3]]);
  g(v[2], v[6], v[10], v[14], m[s[4]], m[s[5]]);
  g(v[3], v[7], v[11], v[15], m[s[6]], m[s[7]]);
  g(v[0], v[5], v[10], v[15], m[s[8]], m[s[9]]);
  g(v[1], v[6], v[11], v[12], m[s[10]], m[s[11]]);
  g(v[2], v[7], v[8], v[13], m[s[12]], m[s[13]]);
  g(v[3], v[4], v[9], v[14], m[s[14]], m[s[15]]);
}

template <std::size_t... R>
[[gnu::always_inline]] inline void rounds(Work& w, const std::uint64_t (&m)[16], std::index_sequence<R...>) {
  (round<R>(w, m), ...);
}

}  // namespace

Blake2b::Blake2b() {
  std::memcpy(h_, kIv, sizeof h_);
  h_[0] ^= 0x01010000 ^ kDigestLen;  // no key, digest length 32
}

void Blake2b::count(std::size_t n) {
  t_[0] += n;
  if (t_[0] < n) ++t_[1];
}

void Blake2b::compress(const std::uint8_t* block, bool last) {
  std::uint64_t m[16];
  for (int i = 0; i < 16; ++i) m[i] = load64(block + 8 * i);
  Work w;
  for (int i = 0; i < 8; ++i) {
    w.v[i] = h_[i];
    w.v[i + 8] = kIv[i];
  }
  w.v[12] ^= t_[0];
  w.v[13] ^= t_[1];
  if (last) w.v[14] = ~w.v[14];
  rounds(w, m, std::make_index_sequence<kRounds>());
  for (int i = 0; i < 8; ++i) h_[i] ^= w.v[i] ^ w.v[i + 8];
}

void Blake2b::update(std::string_view data) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(data.data());
  std::size_t n = data.size();
  if (n == 0) return;
  // A full block is compressed only once more follows: the last one is
  // compressed by final(), marked as the last.
  if (fill_ > 0) {
    const std::size_t take = std::min(n, kBlock - fill_);
    std::memcpy(block_ + fill_, p, take);
    fill_ += take;
    p += take;
    n -= take;
    if (n == 0) return;
    count(kBlock);
    compress(block_, false);
    fill_ = 0;
  }
  // Whole blocks are compressed where they lie, all but one that may be the last.
  for (; n > kBlock; p += kBlock, n -= kBlock) {
    count(kBlock);
    compress(p, false);
  }
  std::memcpy(block_, p, n);
  fill_ = n;
}

Digest Blake2b::final() {
  count(fill_);
  std::memset(block_ + fill_, 0, kBlock - fill_);
  compress(block_, true);
  Digest d;
  for (std::size_t i = 0; i < kDigestLen; ++i) d[i] = static_cast<std::uint8_t>(h_[i / 8] >> (8 * (i % 8)));
  return d;
}

Digest blake2b(std::string_view data) {
  Blake2b b;
  b.update(data);
  return b.final();
}

}  // namespace ptk
