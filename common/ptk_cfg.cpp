// SPDX-License-Identifier: Apache-2.0
#include "common/ptk_cfg.h"

#include <cstring>
#include <string>

#include "common/decimal.h"

namespace cfg {

const char* const kDefaults[kLines] = {
    "C:\\FD\\NETMAIL\\", "C:\\WWIV\\DATA\\", "300", "You're BBS name HERE", "1024", "500",
};

dos::Result<dos::File> open_cfg() { return dos::open_read(kFileName, dos::Mode::text); }

bool read_value(dos::File& f, char* value) { return f.get_line(value, kValueSize); }

dos::Result<Config> load_config() {
  dos::Result<dos::File> in = open_cfg();
  if (!in) return in.status();
  Config c;
  char temp[kValueSize] = {};  // a number's line, until it is converted
  read_value(*in, c.netmail_dir);
  read_value(*in, c.data_dir);
  read_value(*in, temp);
  c.MAX_SEARCH = decimal::to_int16(temp);
  read_value(*in, c.BBS_NAME);
  read_value(*in, temp);
  c.USER_REC_LEN = decimal::to_int16(temp);
  read_value(*in, temp);
  c.MAXUSERS = decimal::to_int16(temp);
  // A read that failed ended its value as the end of the file would: the
  // values are not the file's, so none is used.
  if (!in->status()) return in->status();
  return c;
}

void cut_line_end(char* text) { text[std::strcspn(text, "\r\n")] = '\0'; }

dos::Status write_cfg(char* const values[kLines]) {
  std::string bytes;
  for (std::size_t i = 0; i < kLines; ++i) {
    if (char* lf = std::strchr(values[i], '\n')) *lf = '\0';
    bytes += values[i];
    bytes += "\r\n";
  }
  return dos::replace_file(kFileName, bytes);
}

}  // namespace cfg
