// SPDX-License-Identifier: Apache-2.0
// Resolution of DOS path text to Linux paths, with case-blind names.
//
// The scan of a netmail directory tries tens of thousands of message numbers
// of which most are absent, so both steps are remembered for the run:
//   - each directory is listed once, into a table keyed by the lower-cased
//     name, which our own creations and deletions keep current;
//   - the directories on the way of each DOS directory text are resolved
//     once.
// What each saves is in docs/performance.md.
#include "platform/dos_path.h"

#include "platform/drives_host.h"
#include "platform/text_mode.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace dos {
namespace {

// Tables looked up by a view of the text, so that a lookup allocates nothing.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <class Value>
using Table = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

struct Listing {
  Table<std::string> names;  // lower-cased name -> the name as it is on disk
  int failed = 0;            // the errno value of an opendir or readdir that failed
};

Table<Listing>& listings() {
  static Table<Listing> l;
  return l;
}

// DOS directory text as written (drive and directories) -> the host
// directory it was resolved to, and the drive's host directory then.
struct Resolved {
  std::string root, host;
};
Table<Resolved>& resolved_dirs() {
  static Table<Resolved> d;
  return d;
}

bool is_sep(char c) { return c == '\\' || c == '/'; }

std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = to_lower(c);
  return r;
}

// The directory and the name of a host path: "." for a bare name, "/" for
// a name at the root.
std::pair<std::string_view, std::string_view> split(std::string_view host) {
  const auto slash = host.rfind('/');
  if (slash == std::string_view::npos) return {".", host};
  return {host.substr(0, slash == 0 ? 1 : slash), host.substr(slash + 1)};
}

std::string join(std::string_view dir, std::string_view name) {
  std::string r;
  r.reserve(dir.size() + 1 + name.size());
  r += dir;
  if (!dir.empty() && dir.back() != '/') r += '/';
  r += name;
  return r;
}

const Listing& listing_of(std::string_view dir) {
  auto& all = listings();
  auto it = all.find(dir);
  if (it != all.end()) return it->second;
  Listing l;
  const std::string path(dir.empty() ? "." : dir);
  if (DIR* d = opendir(path.c_str())) {
    while (true) {
      errno = 0;
      const dirent* e = readdir(d);
      if (e == nullptr) {
        l.failed = errno;
        break;
      }
      std::string actual = e->d_name;
      auto [pos, fresh] = l.names.emplace(lower(actual), actual);
      // Two names that fold alike: take the lesser, so a run is repeatable.
      if (!fresh && actual < pos->second) pos->second = actual;
    }
    closedir(d);
  } else {
    l.failed = errno;
  }
  return all.emplace(std::string(dir), std::move(l)).first->second;
}

// The name on disk in `dir` that folds like `name`, if there is one.
const std::string* folded_in(std::string_view dir, std::string_view name) {
  const Listing& l = listing_of(dir);
  char small[256];
  std::string big;
  std::string_view key;
  if (name.size() <= sizeof small) {
    for (std::size_t i = 0; i < name.size(); ++i) small[i] = to_lower(name[i]);
    key = std::string_view(small, name.size());
  } else {
    big = lower(name);
    key = big;
  }
  auto it = l.names.find(key);
  return it == l.names.end() ? nullptr : &it->second;
}

bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// One directory name below `dir`, exact when present, else case-blind.
std::string step(const std::string& dir, std::string_view name) {
  std::string exact = join(dir, name);
  if (name == "." || name == ".." || exists(exact)) return exact;
  const std::string* other = folded_in(dir.empty() ? "." : dir, name);
  return other == nullptr ? exact : join(dir, *other);
}

// The host directory of DOS directory text `dirs` below `root`.
std::string resolve(std::string_view root, std::string_view dirs) {
  std::string cur(root);
  std::size_t i = 0;
  while (i < dirs.size()) {
    std::size_t j = i;
    while (j < dirs.size() && !is_sep(dirs[j])) ++j;
    if (j > i) cur = step(cur, dirs.substr(i, j - i));
    i = j + 1;
  }
  return cur;
}

}  // namespace

Result<std::string> host_path(const char* dos_path) {
  const std::string_view whole(dos_path);
  std::string_view p = whole;
  std::string_view root;
  if (const char letter = drive_of(dos_path)) {
    const char* dir = detail::drive_directory(letter);
    if (dir == nullptr) return Status(ENOENT);
    root = dir;
    while (root.size() > 1 && root.back() == '/') root.remove_suffix(1);
    p.remove_prefix(2);
  } else if (!p.empty() && is_sep(p[0])) {
    root = "/";
  }

  const auto last = p.find_last_of("\\/");
  const std::string_view dirs = last == std::string_view::npos ? std::string_view{} : p.substr(0, last + 1);
  const std::string_view leaf = last == std::string_view::npos ? p : p.substr(last + 1);
  // Keyed by the DOS text up to the name, drive and all; the drive's host
  // directory is checked, since a test may point the drive elsewhere.
  const std::string_view key = whole.substr(0, whole.size() - leaf.size());
  auto& memo = resolved_dirs();
  auto it = memo.find(key);
  if (it == memo.end()) {
    it = memo.emplace(std::string(key), Resolved{std::string(root), resolve(root, dirs)}).first;
  } else if (it->second.root != root) {
    it->second = {std::string(root), resolve(root, dirs)};
  }
  return join(it->second.host, leaf);
}

namespace detail {
void forget_resolved() { resolved_dirs().clear(); }
}  // namespace detail

Status usable_directory(const char* dos_dir) {
  if (*dos_dir == '\0') return {};
  Result<std::string> host = host_path(dos_dir);
  if (!host) return host.status();
  const std::string dir = host->empty() ? "." : *host;
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0) return last_error();
  if (!S_ISDIR(st.st_mode)) return Status(ENOTDIR);
  if (::access(dir.c_str(), X_OK) != 0) return last_error();
  return {};
}

Result<std::vector<std::string>> directory_names(const char* dos_dir) {
  Result<std::string> host = host_path(dos_dir);
  if (!host) return host.status();
  std::string dir = host->empty() ? "." : *host;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  const Listing& listing = listing_of(dir);
  if (listing.failed != 0) return Status(listing.failed, "cannot list the directory");
  std::vector<std::string> names;
  for (const auto& [folded, name] : listing.names) names.push_back(name);
  return names;
}

Result<std::string> case_match(const std::string& host) {
  const auto [dir, name] = split(host);
  const std::string* other = folded_in(dir, name);
  if (other == nullptr || *other == name) return Status(ENOENT);
  return join(host.find('/') == std::string::npos ? std::string_view() : dir, *other);
}

std::string host_directory(const std::string& host) { return std::string(split(host).first); }

void note_created(const std::string& host) {
  const auto [dir, name] = split(host);
  auto it = listings().find(dir);
  if (it != listings().end()) it->second.names.emplace(lower(name), std::string(name));
}

void note_removed(const std::string& host) {
  const auto [dir, name] = split(host);
  auto it = listings().find(dir);
  if (it == listings().end()) return;
  auto n = it->second.names.find(lower(name));
  if (n != it->second.names.end() && n->second == name) it->second.names.erase(n);
}

void forget_listings() {
  listings().clear();
  resolved_dirs().clear();
}

Status enter_directory(const char* host_dir) {
  if (::chdir(host_dir) != 0) return last_error();
  forget_listings();  // relative names now mean other files
  return {};
}

}  // namespace dos
