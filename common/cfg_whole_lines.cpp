/*
 * Reads the configuration a byte at a time into fixed-size values, one line to each, and reports
 * read and close errors as text.
 */
#include "common/cfg_whole_lines.h"

#include <cerrno>
#include <cstring>

namespace cfg {

bool read_whole_line(dos::File& f, char* value) {
  std::size_t n = 0;
  int c = 0;
  while (n + 1 < kValueSize) {
    c = dos::get_byte(f);
    if (c < 0) break;
    value[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  if (n == 0) return false;
  value[n] = '\0';
  // A line of 78 characters and its LF also fills the value; the test on `c` keeps the next line
  // from being dropped.
  if (n + 1 == kValueSize && c != '\n') {
    do c = dos::get_byte(f);
    while (c >= 0 && c != '\n');
  }
  return true;
}

Load read_cfg_whole_lines(char* const values[kLines], std::string& why) {
  dos::FilePtr f = open_cfg();
  if (!f) return Load::missing;
  for (std::size_t i = 0; i < kLines; ++i) read_whole_line(*f, values[i]);
  if (f->error) {
    why = std::strerror(f->err);
    dos::close(f);
    return Load::failed;
  }
  if (!dos::close(f)) {
    why = std::strerror(errno);
    return Load::failed;
  }
  return Load::read;
}

}  // namespace cfg
