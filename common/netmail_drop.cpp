// SPDX-License-Identifier: Apache-2.0
#include "common/netmail_drop.h"

#include <cerrno>
#include <string>

#include "common/netmail_layout.h"
#include "common/path_text.h"
#include "platform/dos_path.h"
#include "platform/new_file.h"

namespace netmail {

int free_number(const std::vector<bool>& present, long highest, int max_search) {
  if (highest + 1 < max_search) return static_cast<int>(highest + 1);
  for (int n = 1; n < max_search; ++n)
    if (n >= static_cast<int>(present.size()) || !present[static_cast<std::size_t>(n)]) return n;
  return 0;
}

namespace {

// A delivery writes its temporary file in moments; one an hour old was left
// by a delivery that was killed.
constexpr long kStaleSeconds = 3600;

}  // namespace

dos::Result<Dropped> drop(const cfg::Config& c, std::string_view message, std::string_view tag) {
  dos::remove_stale_temporaries(c.netmail_dir, tag, kStaleSeconds);
  const dos::Result<std::vector<std::string>> names = dos::directory_names(c.netmail_dir);
  if (!names) return dos::Status(names.status().code(), "cannot list the netmail directory");
  std::vector<bool> present(static_cast<std::size_t>(c.MAX_SEARCH > 0 ? c.MAX_SEARCH : 0), false);
  long highest = 0;
  for (const std::string& name : *names) {
    const long n = message_number(name);
    if (n < 0) continue;
    if (n > highest) highest = n;
    if (n < static_cast<long>(present.size())) present[static_cast<std::size_t>(n)] = true;
  }
  int x = free_number(present, highest, c.MAX_SEARCH);
  if (x == 0) return Dropped{};

  dos::Result<dos::NewFile> file = dos::create_new_file(c.netmail_dir, tag);
  if (!file) return file.status();
  if (const dos::Status s = file->write_and_flush(message); !s) return s;
  for (; x != 0; x = free_number(present, highest, c.MAX_SEARCH)) {
    char fn[cfg::kValueSize];
    cfg::form_path(fn, sizeof fn, c.netmail_dir, std::to_string(x).c_str(), ".MSG");
    const dos::Status named = file->name_as(fn);
    if (named) return Dropped{x, file->finish()};
    if (named.code() != EEXIST) return named;
    // Taken since the directory was listed: the next number.
    present[static_cast<std::size_t>(x)] = true;
    if (x > highest) highest = x;
  }
  return Dropped{};
}

}  // namespace netmail
