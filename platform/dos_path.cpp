// SPDX-License-Identifier: Apache-2.0
// Resolution of DOS path text to host paths, with case-blind names.
//
// The scan of a netmail directory tries tens of thousands of message numbers
// of which most are absent, so both steps are remembered for the run:
//   - each directory is listed once, into a table keyed by the lower-cased
//     name, which our own creations and deletions keep current (listing it
//     anew for every case-blind lookup made the scan of 32,766 numbers take
//     0.175 s instead of 0.042 s);
//   - the directories on the way of each DOS directory text are resolved
//     once (resolving them for every path cost the scan 35 to 65 per cent
//     more, and a delivery, which goes between two directories, 10 per cent
//     more CPU time).
// Keeping the last directory and the last listing at hand besides, and the
// lower-cased key between lookups, measured within noise, so they went.
#include "platform/dos_path.h"

#include "platform/text_mode.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <unordered_map>

namespace dos {
namespace {

struct Listing {
  // lower-cased name -> the name as it is on disk
  std::unordered_map<std::string, std::string> names;
};

std::unordered_map<std::string, Listing>& listings() {
  static std::unordered_map<std::string, Listing> l;
  return l;
}

// DOS directory text (drive and directories, as written) -> host directory.
std::unordered_map<std::string, std::string>& resolved_dirs() {
  static std::unordered_map<std::string, std::string> d;
  return d;
}

bool is_sep(char c) { return c == '\\' || c == '/'; }

std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = to_lower(c);
  return r;
}

void split(const std::string& host, std::string& dir, std::string& name) {
  const auto slash = host.rfind('/');
  if (slash == std::string::npos) {
    dir.assign(1, '.');
    name = host;
  } else {
    dir.assign(host, 0, slash == 0 ? 1 : slash);
    name.assign(host, slash + 1);
  }
}

std::string join(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  if (dir.back() == '/') return dir + std::string(name);
  return dir + "/" + std::string(name);
}

const Listing& listing_of(const std::string& dir) {
  auto& all = listings();
  auto it = all.find(dir);
  if (it != all.end()) return it->second;
  Listing l;
  if (DIR* d = opendir(dir.empty() ? "." : dir.c_str())) {
    while (const dirent* e = readdir(d)) {
      std::string actual = e->d_name;
      auto [pos, fresh] = l.names.emplace(lower(actual), actual);
      // Two names that fold alike: take the lesser, so a run is repeatable.
      if (!fresh && actual < pos->second) pos->second = actual;
    }
    closedir(d);
  }
  return all.emplace(dir, std::move(l)).first->second;
}

bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// One directory name below `dir`, exact when present, else case-blind.
std::string step(const std::string& dir, std::string_view name) {
  std::string exact = join(dir, name);
  if (name == "." || name == ".." || exists(exact)) return exact;
  const Listing& l = listing_of(dir.empty() ? "." : dir);
  auto it = l.names.find(lower(name));
  return it == l.names.end() ? exact : join(dir, it->second);
}

}  // namespace

Result<std::string> host_path(const char* dos_path) {
  std::string_view p(dos_path);
  std::string_view root;
  if (p.size() >= 2 && p[1] == ':' &&
      ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'))) {
    char var[] = "PTK_DRIVE_?";
    var[sizeof var - 2] = to_upper(p[0]);
    const char* dir = std::getenv(var);
    if (dir == nullptr || *dir == '\0') return Status(ENOENT);
    root = dir;
    while (root.size() > 1 && root.back() == '/') root.remove_suffix(1);
    p.remove_prefix(2);
  } else if (!p.empty() && is_sep(p[0])) {
    root = "/";
  }

  const auto last = p.find_last_of("\\/");
  std::string_view dirs = last == std::string_view::npos ? std::string_view{} : p.substr(0, last + 1);
  std::string_view leaf = last == std::string_view::npos ? p : p.substr(last + 1);
  const std::string key = std::string(root) + '\0' + std::string(dirs);
  auto& memo = resolved_dirs();
  auto it = memo.find(key);
  if (it == memo.end()) {
    std::string cur(root);
    std::size_t i = 0;
    while (i < dirs.size()) {
      std::size_t j = i;
      while (j < dirs.size() && !is_sep(dirs[j])) ++j;
      if (j > i) cur = step(cur, dirs.substr(i, j - i));
      i = j + 1;
    }
    it = memo.emplace(key, cur).first;
  }
  return join(it->second, leaf);
}

Result<std::string> case_match(const std::string& host) {
  std::string dir, name;
  split(host, dir, name);
  const Listing& listing = listing_of(dir);
  auto it = listing.names.find(lower(name));
  if (it == listing.names.end() || it->second == name) return Status(ENOENT);
  return join(host.find('/') == std::string::npos ? "" : dir, it->second);
}

std::string host_directory(const std::string& host) {
  std::string dir, name;
  split(host, dir, name);
  return dir;
}

void note_created(const std::string& host) {
  std::string dir, name;
  split(host, dir, name);
  auto it = listings().find(dir);
  if (it != listings().end()) it->second.names.emplace(lower(name), name);
}

void note_removed(const std::string& host) {
  std::string dir, name;
  split(host, dir, name);
  auto it = listings().find(dir);
  if (it == listings().end()) return;
  auto n = it->second.names.find(lower(name));
  if (n != it->second.names.end() && n->second == name) it->second.names.erase(n);
}

void forget_listings() {
  listings().clear();
  resolved_dirs().clear();
}

}  // namespace dos
