// SPDX-License-Identifier: Apache-2.0
#include "setup/cfg_whole_lines.h"

namespace setup {

bool read_whole_line(dos::File& f, char* value) {
  std::size_t n = 0;
  int c = 0;
  while (n + 1 < cfg::kValueSize) {
    c = f.get_byte();
    if (c < 0) break;
    value[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  if (n == 0) return false;
  value[n] = '\0';
  // With 79 bytes taken, n + 1 is 80. If the 79th was the LF, the line is complete, and skipping
  // would eat the next one.
  if (n + 1 == cfg::kValueSize && c != '\n') {
    do c = f.get_byte();
    while (c >= 0 && c != '\n');
  }
  return true;
}

dos::Status read_cfg_whole_lines(dos::File& f, char* const values[cfg::kLines]) {
  // The result is ignored: a short file leaves later values as they were.
  for (std::size_t i = 0; i < cfg::kLines; ++i) read_whole_line(f, values[i]);
  if (!f.status()) return f.status();
  return f.close();
}

}  // namespace setup
