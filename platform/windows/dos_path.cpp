// SPDX-License-Identifier: Apache-2.0
// DOS path text on Windows.
//
// The drive letter of DOS path text names the folder it is mapped to
// (--drive C=DIR, PTK_DRIVE_C=C:\DOSBox\C), and a drive without a mapping
// is Windows' own drive of that letter.  '\' and '/' both separate names.
// The file system matches names without regard to case already, so an
// existing file is found under any case of its name and used under the
// name it has; nothing here lists a directory to find one.
#include <cerrno>
#include <string>
#include <string_view>

#include "platform/dos_path.h"
#include "platform/drives_host.h"
#include "platform/windows/io.h"

namespace dos {
namespace {

bool is_sep(char c) { return c == '\\' || c == '/'; }

// The length of the directory part of host path `host`, its last separator
// (or the colon of a drive) included; 0 for a bare name.
std::size_t directory_length(std::string_view host) {
  const std::size_t cut = host.find_last_of("\\/");
  if (cut != std::string_view::npos) return cut + 1;
  return host.size() >= 2 && host[1] == ':' ? 2 : 0;
}

}  // namespace

namespace detail {
void forget_resolved() {}
}  // namespace detail

Result<std::string> host_path(const char* dos_path) {
  std::string_view p(dos_path);
  std::string host;
  if (const char letter = drive_of(dos_path)) {
    if (const char* dir = detail::drive_directory(letter)) {
      std::string_view root(dir);
      while (root.size() > 1 && is_sep(root.back()) && !(root.size() == 3 && root[1] == ':')) root.remove_suffix(1);
      host = root;
      p.remove_prefix(2);
      // "C:FD\NETMAIL" is taken from the drive's folder as "C:\FD\NETMAIL" is.
      if (!p.empty() && !is_sep(p.front()) && !is_sep(host.back())) host += '\\';
    }
  }
  for (char c : p) host += c == '/' ? '\\' : c;
  return host;
}

Result<std::string> case_match(const std::string& host) {
  (void)host;
  return Status(ENOENT);  // the file system has matched every case already
}

Status usable_directory(const char* dos_dir) {
  if (*dos_dir == '\0') return {};
  Result<std::string> host = host_path(dos_dir);
  if (!host) return host.status();
  const std::string dir = host->empty() ? "." : *host;
  const DWORD attributes = ::GetFileAttributesA(dir.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const Status failure = last_error();
    // "NETMAIL" where NETMAIL is a file: not a directory, as Linux says.
    std::string bare = dir;
    while (bare.size() > 1 && is_sep(bare.back())) bare.pop_back();
    if (bare.size() < dir.size() && ::GetFileAttributesA(bare.c_str()) != INVALID_FILE_ATTRIBUTES)
      return Status(ENOTDIR);
    return failure;
  }
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return Status(ENOTDIR);
  return {};
}

Result<std::vector<std::string>> directory_names(const char* dos_dir) {
  Result<std::string> host = host_path(dos_dir);
  if (!host) return host.status();
  std::string pattern = host->empty() ? "." : *host;
  if (!is_sep(pattern.back()) && pattern.back() != ':') pattern += '\\';
  pattern += '*';
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  const HANDLE h = ::FindFirstFileA(pattern.c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) {
    if (::GetLastError() == ERROR_FILE_NOT_FOUND) return names;
    return last_error();
  }
  do {
    const std::string_view name = found.cFileName;
    if (name != "." && name != "..") names.emplace_back(name);
  } while (::FindNextFileA(h, &found));
  const DWORD why = ::GetLastError();
  ::FindClose(h);
  if (why != ERROR_NO_MORE_FILES) return win::status_of(why);
  return names;
}

std::string host_directory(const std::string& host) {
  const std::size_t n = directory_length(host);
  if (n == 0) return ".";
  // "C:\" and "\" are directories whole; "C:" is the drive's current one.
  if (n == 1 || (n == 3 && host[1] == ':') || (n == 2 && host[1] == ':')) return host.substr(0, n);
  return host.substr(0, n - 1);
}

void note_created(const std::string& host) { (void)host; }
void note_removed(const std::string& host) { (void)host; }
void forget_listings() {}

}  // namespace dos
