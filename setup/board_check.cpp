// SPDX-License-Identifier: Apache-2.0
#include "setup/board_check.h"

#include "common/board_config.h"

namespace setup {
namespace {

// Whether CONFIG.DAT's data directory reads as one the board's INIT wrote:
// printable text that ends as a directory prefix.  Anything else is
// another file's bytes, and nothing to tell the sysop of.
bool reads_as_directory(const board_config::ConfigDat& d) {
  if (!d.datadir_ended || d.datadir.empty()) return false;
  for (const char ch : d.datadir)
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) return false;
  const char last = d.datadir.back();
  return last == '\\' || last == '/' || last == ':';
}

}  // namespace

std::vector<std::string> board_disagreements(const cfg::Config& c) {
  const board_config::ConfigDat d = board_config::read_config_dat(c);
  if (!d.there || !d.failure.ok() || !d.long_enough) return {};
  if (!d.same_data_dir) {
    if (!reads_as_directory(d)) return {};
    return {"PTK.CFG is saved, but its data directory " + std::string(*c.data_dir != '\0' ? c.data_dir : "(empty)") +
            " is not the board's: its CONFIG.DAT says " + d.datadir + "."};
  }
  if (!d.proven) return {};
  std::vector<std::string> told;
  if (d.userreclen != c.USER_REC_LEN)
    told.push_back("PTK.CFG is saved, but its user record length " + std::to_string(c.USER_REC_LEN) +
                   " is not the board's: its CONFIG.DAT says " + std::to_string(d.userreclen) +
                   ", and PTK delivers nothing by name until they agree.");
  if (c.MAXUSERS >= 0 && static_cast<std::uint16_t>(c.MAXUSERS) < d.maxusers)
    told.push_back("PTK.CFG is saved, but its maximum number of users " + std::to_string(c.MAXUSERS) +
                   " is below the board's: its CONFIG.DAT says " + std::to_string(d.maxusers) + ", and users " +
                   std::to_string(c.MAXUSERS) + " and above are never found by name.");
  return told;
}

}  // namespace setup
