// SPDX-License-Identifier: Apache-2.0
#include "fuzz/check.h"

#include <cstdio>
#include <cstdlib>

#include "fuzz/scratch.h"

namespace fuzz {

// Every failure ends here: both fail_eq overloads compose a message, with show rendering byte
// strings, and call this. stderr is flushed before leave_for_good and abort, so that the message
// is out first.
void fail(const std::string& what) {
  std::fprintf(stderr, "\nPROPERTY FAILED: %s\n", what.c_str());
  std::fflush(stderr);
  leave_for_good();
  std::abort();
}

void fail_eq(const std::string& got, const std::string& expected, const std::string& what) {
  fail(what + "\n  expected: " + show(expected) + "\n  got:      " + show(got));
}

void fail_eq(long got, long expected, const std::string& what) {
  fail(what + ": expected " + std::to_string(expected) + ", got " + std::to_string(got));
}

std::string show(const std::string& bytes) {
  std::string r = "\"";
  for (const char ch : bytes) {
    // A plain char may be signed: 0xE9 would then reach %02X as a negative int and print as
    // FFFFFFE9.
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
      r += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      r += hex;
    }
  }
  return r + "\" (" + std::to_string(bytes.size()) + " bytes)";
}

}  // namespace fuzz
