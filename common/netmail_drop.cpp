// SPDX-License-Identifier: Apache-2.0
#include "common/netmail_drop.h"

#include <cerrno>
#include <string>

#include "common/netmail_layout.h"
#include "common/path_text.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/posix/new_file.h"

namespace netmail {

std::optional<int> free_number(const std::vector<bool>& present, long highest, int max_search) {
  if (highest + 1 < max_search) return static_cast<int>(highest + 1);
  for (int n = 1; n < max_search; ++n)
    if (n >= static_cast<int>(present.size()) || !present[static_cast<std::size_t>(n)]) return n;
  return std::nullopt;
}

namespace {

// A delivery writes its temporary file in moments; one an hour old was left
// by a delivery that was killed.
constexpr long kStaleSeconds = 3600;

// The numbers in the netmail directory: which are taken below MAX_SEARCH,
// and the highest.
struct Taken {
  std::vector<bool> present;
  long highest = 0;
  void take(long n) {
    if (n > highest) highest = n;
    if (n >= 0 && n < static_cast<long>(present.size())) present[static_cast<std::size_t>(n)] = true;
  }
};

void message_path(const cfg::Config& c, int x, char (&fn)[cfg::kValueSize]) {
  cfg::form_path(fn, sizeof fn, c.netmail_dir, std::to_string(x).c_str(), ".MSG");
}

// Removes the messages named so far; those that cannot be removed stay.
void take_back(const cfg::Config& c, const std::vector<int>& named, Dropped& d) {
  for (const int x : named) {
    char fn[cfg::kValueSize];
    message_path(c, x, fn);
    const dos::Result<std::string> host = dos::host_path(fn);
    if (!host || !dos::remove_host(*host)) d.stranded.push_back(x);
  }
}

// Names `file` with the next free number; none when none is free.
dos::Result<std::optional<int>> name_next(const cfg::Config& c, dos::NewFile& file, Taken& taken) {
  for (std::optional<int> x = free_number(taken.present, taken.highest, c.MAX_SEARCH); x;
       x = free_number(taken.present, taken.highest, c.MAX_SEARCH)) {
    char fn[cfg::kValueSize];
    message_path(c, *x, fn);
    const dos::Status named = file.name_as(fn);
    taken.take(*x);  // ours now, or taken since the directory was listed
    if (named) return x;
    if (named.code() != EEXIST) return named;
  }
  return std::optional<int>();
}

}  // namespace

Dropped::Dropped() = default;
Dropped::Dropped(Dropped&&) noexcept = default;
Dropped::~Dropped() = default;

Dropped drop(const cfg::Config& c, const std::vector<std::string>& messages, std::string_view tag) {
  Dropped d;
  dos::remove_stale_temporaries(c.netmail_dir, tag, kStaleSeconds);
  const dos::Result<std::vector<std::string>> names = dos::directory_names(c.netmail_dir);
  if (!names) {
    d.failed = dos::Status(names.status().code(), "cannot list the netmail directory");
    return d;
  }
  Taken taken;
  taken.present.assign(static_cast<std::size_t>(c.MAX_SEARCH > 0 ? c.MAX_SEARCH : 0), false);
  for (const std::string& name : *names)
    if (const long n = message_number(name); n >= 0) taken.take(n);
  if (!free_number(taken.present, taken.highest, c.MAX_SEARCH)) {
    d.numbers_taken = true;
    return d;
  }

  std::vector<dos::NewFile>& files = d.files;
  for (const std::string& message : messages) {
    dos::Result<dos::NewFile> file = dos::create_new_file(c.netmail_dir, tag);
    if (!file) {
      d.failed = file.status();
      return d;
    }
    files.push_back(std::move(*file));
    if (const dos::Status s = files.back().write_and_flush(message); !s) {
      d.failed = s;
      return d;
    }
  }
  std::vector<int> named;
  for (dos::NewFile& file : files) {
    const dos::Result<std::optional<int>> x = name_next(c, file, taken);
    if (!x || !*x) {
      if (!x) d.failed = x.status();
      d.numbers_taken = x && !*x;
      take_back(c, named, d);
      return d;
    }
    named.push_back(**x);
  }
  d.numbers = std::move(named);
  return d;
}

dos::Status finish(Dropped& d) {
  dos::Status first;
  for (dos::NewFile& file : d.files)
    if (const dos::Status s = file.finish(); !s && first) first = s;
  return first;
}

}  // namespace netmail
