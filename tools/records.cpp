// SPDX-License-Identifier: Apache-2.0
#include "tools/records.h"

#include <fstream>
#include <iterator>

namespace board {

// Cuts a byte string into records in one forward pass, and loads whole files as strings.
std::vector<Record> parse_records(const std::string& bytes, std::string& trailing) {
  std::vector<Record> records;
  std::size_t at = 0;
  trailing.clear();
  while (at < bytes.size()) {
    // Searching from at + 1 keeps a user byte of 0 from being taken for the terminator: bytes 0,
    // 'A', 0 give user 0 with text "A".
    const std::size_t nul = bytes.find('\0', at + 1);
    if (nul == std::string::npos) {
      trailing = bytes.substr(at);
      break;
    }
    records.push_back({static_cast<unsigned char>(bytes[at]), bytes.substr(at + 1, nul - at - 1)});
    at = nul + 1;
  }
  return records;
}

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace board
