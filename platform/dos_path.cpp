// Resolution of DOS path text to host paths, with case-blind names.
//
// The scan of a netmail directory tries tens of thousands of message numbers
// of which most are absent, so the fallback must be cheap: a directory is read
// once per run into a table keyed by the lower-cased name, and our own
// creations and deletions keep that table current.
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

// The last directory resolved, for the scan, which forms every message
// path in the same directory: its root, its DOS text and its host path.
struct LastDir {
  std::string root, dirs, host;
  bool valid = false;
};
LastDir& last_dir() {
  static LastDir d;
  return d;
}

// The last listing looked up, by its directory.
struct LastListing {
  std::string dir;
  const Listing* listing = nullptr;
};
LastListing& last_listing() {
  static LastListing l;
  return l;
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

  // Directories on the way are resolved once per run and remembered.
  const auto last = p.find_last_of("\\/");
  std::string_view dirs = last == std::string_view::npos ? std::string_view{} : p.substr(0, last + 1);
  std::string_view leaf = last == std::string_view::npos ? p : p.substr(last + 1);
  LastDir& recent = last_dir();
  if (!recent.valid || recent.root != root || recent.dirs != dirs) {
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
    recent = {std::string(root), std::string(dirs), it->second, true};
  }
  return join(recent.host, leaf);
}

Result<std::string> case_match(const std::string& host) {
  const auto slash = host.rfind('/');
  const std::string_view dir = slash == std::string::npos ? std::string_view(".")
                               : slash == 0             ? std::string_view("/")
                                                        : std::string_view(host).substr(0, slash);
  const std::string_view name = slash == std::string::npos ? std::string_view(host) : std::string_view(host).substr(slash + 1);
  LastListing& recent = last_listing();
  if (recent.listing == nullptr || recent.dir != dir) recent = {std::string(dir), &listing_of(std::string(dir))};
  static std::string key;  // the name in lower case, kept to spare an allocation per lookup
  key.assign(name);
  for (char& c : key) c = to_lower(c);
  auto it = recent.listing->names.find(key);
  if (it == recent.listing->names.end() || it->second == name) return Status(ENOENT);
  return join(slash == std::string::npos ? "" : recent.dir, it->second);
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
  last_dir() = {};
  last_listing() = {};
}

}  // namespace dos
