// SPDX-License-Identifier: Apache-2.0
// The user lookup over an arbitrary USER.LST, record length, number of users
// and addressee.
//
// Input: USER_REC_LEN and MAXUSERS (two bytes each, low byte first, folded
// into 2..32767 as the run accepts them), a byte that may ask for the list to
// be repeated to a few hundred kilobytes (so reads cross the lookup's
// blocks), the addressee's length (0..79) and bytes, then the list.
//
// A numeric addressee must come back as its number with nothing read.  Any
// other must give 0 or the first user k below MAXUSERS whose complete
// record's alias or real name equals it, compared with dots as blanks and
// A-Z lower-cased; with 0, no complete record below MAXUSERS matches.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/check.h"
#include "fuzz/models.h"
#include "fuzz/scratch.h"
#include "platform/sequential_reader.h"
#include "ptk/user_ok.h"

namespace {

struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;

  unsigned byte() { return at < size ? data[at++] : 0u; }
  unsigned word() {
    const unsigned lo = byte();
    return lo | byte() << 8;
  }
  std::string bytes(std::size_t n) {
    if (n > size - at) n = size - at;
    std::string s(reinterpret_cast<const char*>(data + at), n);
    at += n;
    return s;
  }
};

std::int16_t accepted(unsigned raw) { return static_cast<std::int16_t>(2 + raw % 32766); }

struct List {
  const std::string& bytes;
  long reclen;

  bool complete(long k) const { return k * reclen + 52 <= static_cast<long>(bytes.size()); }
  // Whether user k's complete record names `wanted` (already with blanks
  // for dots and in lower case).
  bool matches(long k, const std::string& wanted) const {
    if (!complete(k)) return false;
    const std::size_t at = static_cast<std::size_t>(k * reclen);
    return fuzz::lower_az(fuzz::field_model(bytes, at, 31)) == wanted ||
           fuzz::lower_az(fuzz::field_model(bytes, at + 31, 21)) == wanted;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool guarded = dos::guard_mappings().ok();  // USER.LST mapped, as in PTK
  FUZZ_CHECK(guarded, "the mapping guard cannot be installed");
  Input in{data, size};
  const std::int16_t reclen = accepted(in.word());
  const std::int16_t maxusers = accepted(in.word());
  const unsigned repeat = in.byte();
  const std::size_t addressee_len = in.byte() % 80;
  std::string addressee = in.bytes(addressee_len);
  addressee = addressee.substr(0, addressee.find('\0'));
  std::string list = in.bytes(size);
  if ((repeat & 0x80) != 0 && !list.empty()) {
    const std::size_t length = (repeat & 0x3F) * 4096u;
    std::string tiled;
    while (tiled.size() < length) tiled += list;
    list = tiled.substr(0, length);
  }

  const std::string dir = fuzz::scratch_dir() + "/";
  FUZZ_CHECK(dir.size() <= 67, "the temporary directory's name is too long for a data directory: " + dir);
  fuzz::put_file(dir + "USER.LST", list);

  cfg::Config c;
  std::memcpy(c.data_dir, dir.c_str(), dir.size() + 1);
  c.USER_REC_LEN = reclen;
  c.MAXUSERS = maxusers;
  users::Watch quiet;
  const ptk::Lookup found = ptk::user_ok(c, addressee.c_str(), true, quiet);
  const std::int16_t result = found.unum;
  const auto context = [&] {
    return "addressee " + fuzz::show(addressee) + ", USER_REC_LEN " + std::to_string(reclen) + ", MAXUSERS " +
           std::to_string(maxusers) + ", list of " + std::to_string(list.size()) + " bytes";
  };

  FUZZ_CHECK(found.list == ptk::Lookup::List::searched,
             "USER.LST could not be searched (" + found.failure.reason() + "), " + context());
  const std::int16_t number = fuzz::decimal_model(addressee);
  if (number != 0) {
    FUZZ_CHECK_EQ(result, number, "a numeric " + context());
    return 0;
  }

  std::string blanks = addressee;
  for (char& c : blanks)
    if (c == '.') c = ' ';
  const std::string wanted = fuzz::lower_az(blanks);
  const List users{list, reclen};
  if (result != 0) {
    FUZZ_CHECK(result >= 1 && result < maxusers, "result " + std::to_string(result) + " out of range for " + context());
    FUZZ_CHECK(users.matches(result, wanted), "user " + std::to_string(result) + " does not match, " + context());
    for (long k = 1; k < result; ++k)
      FUZZ_CHECK(!users.matches(k, wanted), "user " + std::to_string(k) + " matches before result " +
                                           std::to_string(result) + ", " + context());
  } else {
    for (long k = 1; k < maxusers && users.complete(k); ++k)
      FUZZ_CHECK(!users.matches(k, wanted), "user " + std::to_string(k) + " matches but the result is 0, " + context());
  }
  return 0;
}
