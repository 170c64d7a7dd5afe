// SPDX-License-Identifier: Apache-2.0
#include "ptk/scan.h"

#include <cstdio>
#include <string>
#include <vector>

#include "common/netmail_layout.h"
#include "common/path_text.h"
#include "platform/dos_path.h"

namespace ptk {

void message_path(const cfg::Config& c, std::int16_t x, char (&fn)[cfg::kValueSize]) {
  // Room for any int16: "-32768" takes six characters and the NUL a seventh byte.
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%d", x);
  cfg::form_path(fn, sizeof fn, c.netmail_dir, buffer, ".MSG");
}

// run() passes MAX_SEARCH as `from`, the first number scan() leaves out: with 500, scan() ends at
// 499 and 500.MSG is counted here.
dos::Result<long> messages_from(const char* netmail_dir, std::int16_t from) {
  const dos::Result<std::vector<std::string>> names = dos::directory_names(netmail_dir);
  if (!names) return names.status();
  long count = 0;
  for (const std::string& name : *names)
    if (netmail::message_number(name) >= from) ++count;
  return count;
}

AfterNumber scan(const cfg::Config& c, Visitor& visitor) {
  // MAX_SEARCH is above 1 in every configuration a run accepts.
  for (std::int16_t x = 1; x < c.MAX_SEARCH; ++x) {
    char fn[cfg::kValueSize];
    message_path(c, x, fn);
    dos::Result<dos::File> in = dos::open_regular(fn, dos::Mode::binary);
    if (!in) {
      if (visitor.unopened(x, in.status()) == AfterNumber::stop) return AfterNumber::stop;
      continue;
    }
    dos::Result<dos::Lease> lease = in->lease();
    if (visitor.opened(x, *in, lease) == AfterNumber::stop) return AfterNumber::stop;
  }
  return AfterNumber::scan_on;
}

}  // namespace ptk
