// SPDX-License-Identifier: Apache-2.0
#include "ptk/check_length.h"

#include <string>

#include "common/path_text.h"
#include "platform/dos_path.h"
#include "platform/dos_stdout.h"

namespace ptk {
namespace {

using dos::out_printf;

// Text of a file not made for a terminal, its unprintable bytes as '?'.
std::string printable(const std::string& text) {
  std::string s;
  for (const char ch : text) s += static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F ? '?' : ch;
  return s;
}

// Where a DOS path is on the host, or the path when it is nowhere.
std::string on_host(const char* dos_path) {
  const dos::Result<std::string> host = dos::host_path(dos_path);
  return host ? *host : dos_path;
}

void tell_config_dat(const board_config::ConfigDat& d) {
  if (!d.there) {
    out_printf("CONFIG.DAT: none in the board directory\n");
    return;
  }
  const std::string where = d.host.empty() ? on_host(board_config::kFileName) : d.host;
  if (!d.failure.ok()) {
    out_printf("CONFIG.DAT %s: cannot be read: %s; not used\n", where.c_str(), d.failure.reason().c_str());
    return;
  }
  if (!d.long_enough) {
    out_printf("CONFIG.DAT %s: too short to hold the board's data directory and record length; not used\n",
               where.c_str());
    return;
  }
  const std::string dir = printable(d.datadir) + (d.datadir_ended ? "" : " (with no end)");
  out_printf("CONFIG.DAT %s: data directory %s (%s), user record length %d, MAXUSERS %u\n", where.c_str(),
             dir.c_str(), d.same_data_dir ? "PTK.CFG's" : "not PTK.CFG's", d.userreclen, d.maxusers);
  if (d.proven)
    out_printf("  its layout is proven: it names PTK.CFG's data directory\n");
  else
    out_printf("  its layout is not proven (%s): not used\n",
               d.same_data_dir ? "its record length is shorter than a userrec" : "another data directory");
}

void tell_names_lst(const cfg::Config& c, const users::NamesSample& n) {
  char path[cfg::kValueSize];
  cfg::form_path(path, sizeof path, c.data_dir, "NAMES.LST");
  if (!n.there) {
    out_printf("NAMES.LST %s: not there\n", on_host(path).c_str());
    return;
  }
  if (!n.failure.ok()) {
    out_printf("NAMES.LST %s: cannot be read: %s; not used\n", (n.host.empty() ? on_host(path) : n.host).c_str(),
               n.failure.reason().c_str());
    return;
  }
  if (!n.whole) {
    out_printf("NAMES.LST %s: not a whole number of %u-byte names; not used\n", n.host.c_str(),
               static_cast<unsigned>(users::kSmalrecSize));
    return;
  }
  out_printf("NAMES.LST %s: %llu name(s); %u looked up in USER.LST, %u found at their numbers\n", n.host.c_str(),
             static_cast<unsigned long long>(n.names), n.checked, n.found);
  if (!n.missing.empty())
    out_printf("  %s, number %u, is not in that record of USER.LST\n", printable(n.missing).c_str(),
               n.missing_number);
}

void tell_starts(const char* length, const users::Starts& s) {
  out_printf("  record starts at %s: %u of the first %u hold a user as the board writes one, "
             "%u no alias\n",
             length, s.aliases, s.sampled, s.empty);
}

// What the list shows of its record length.
void tell_shape(const users::Shape& s) {
  if (!s.read) return;
  tell_starts((std::to_string(s.configured) + " bytes").c_str(), s.at_configured);
  if (s.likely != 0 && s.likely != s.configured)
    tell_starts((std::to_string(s.likely) + " bytes (its size is " +
                 std::to_string(s.size / static_cast<std::uint64_t>(s.likely)) + " of them)")
                    .c_str(),
                s.at_likely);
  out_printf("  record 0 %s\n", s.record0_empty ? "is empty, as the board keeps it" : "holds data");
}

}  // namespace

void tell_record_length(const cfg::Config& c, const users::RecordLength& r) {
  tell_config_dat(r.config);
  tell_names_lst(c, r.names);
  if (r.shape_weighed) {
    out_printf("USER.LST's shape (neither CONFIG.DAT nor NAMES.LST shows the record length):\n");
    tell_shape(r.shape);
  }
  if (r.wrong != users::RecordLength::Wrong::no) out_printf("  warning: %s\n", users::wrong_text(r).c_str());
  if (r.maxusers_below) out_printf("  warning: %s\n", users::maxusers_text(c, r).c_str());
}

}  // namespace ptk
