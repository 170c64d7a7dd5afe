// SPDX-License-Identifier: Apache-2.0
// Reading INTERNET.DAT back: a plain sequence of delivery records, each a
// user-number byte, text without NUL, and one NUL.
#pragma once

#include <string>
#include <vector>

namespace board {

struct Record {
  unsigned user = 0;
  std::string text;  // between the user byte and the NUL
};

// Splits `bytes` into records.  Bytes after the last NUL are a damaged
// record: `trailing` receives them (empty when the file ends cleanly).
std::vector<Record> parse_records(const std::string& bytes, std::string& trailing);

// Reads a whole file; empty when it is missing.
std::string read_file(const std::string& path);

}  // namespace board
