// SPDX-License-Identifier: Apache-2.0
// Bytes in the tests: files read and written whole, hexadecimal text in,
// readable text out, and the comparison that says where two byte strings
// part.  The same on every host.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "tests/test_support.h"

namespace test {

// Gives the tests exact bytes and readable failures. File errors throw, whereas a mismatch comes
// back as a gtest result that reports the sizes and the place. That result renders both sides
// through the same escaping, so control bytes can be read in a log.
std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void spit(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + path);
}

::testing::AssertionResult same_bytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  // The four-iterator mismatch stops at the end of the shorter string, so when one is a prefix of
  // the other this is the shorter size and both substr calls stay in range.
  const std::size_t at = static_cast<std::size_t>(
      std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end()).first - actual.begin());
  // A difference at byte 100 shows bytes 60 to 179 of each side; one at byte 10 starts from 0.
  const std::size_t from = at < 40 ? 0 : at - 40;
  return ::testing::AssertionFailure() << actual.size() << " bytes where " << expected.size()
                                       << " were expected; the first difference is at byte " << at
                                       << "\n  actual, from byte " << from << ": " << show(actual.substr(from, 120))
                                       << "\n  expected, from byte " << from << ": "
                                       << show(expected.substr(from, 120));
}

std::string hex(const std::string& text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    // The digits of a byte must stand together: "0D 0A" gives 13, skips the space, then gives 10.
    bytes += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    i += 2;
  }
  return bytes;
}

std::string show(const std::string& bytes) {
  std::string s;
  for (unsigned char c : bytes) {
    // The backslash is escaped too, so a literal "\x0D" in the data cannot look like a carriage
    // return.
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      s += static_cast<char>(c);
    } else {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02X", c);
      s += esc;
    }
  }
  return s;
}

}  // namespace test
