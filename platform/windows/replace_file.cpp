// SPDX-License-Identifier: Apache-2.0
// A whole file put in place of another on Windows: the new bytes beside
// the old file, on the disk, then moved over it.
//
// As on Linux, a symbolic link stays a link and the file it leads to is
// the one replaced (Windows follows the whole chain when it opens the file,
// and names the end), and the new file takes the old one's permissions:
// its access list and its attributes, read-only among them.  Windows
// refuses to move a file over a read-only one, where Linux asks only the
// directory: the old file's read-only mark is taken off just before the
// move and put back if the move fails, so a save in between leaves the old
// file whole, only writable.  A dangling link, which names no file to
// replace, is replaced by the new file itself.
#include <cerrno>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/windows/io.h"

namespace dos {
namespace {

// The name the file has on the disk, in the directory of `host`: NTFS
// finds "PTK.CFG" as "ptk.cfg", and the file keeps the name it has.  The
// name as written when there is no such file.
std::string name_on_disk(const std::string& host, bool& fresh) {
  WIN32_FIND_DATAA found;
  const HANDLE h = ::FindFirstFileA(host.c_str(), &found);
  fresh = h == INVALID_HANDLE_VALUE;
  if (fresh) return host;
  ::FindClose(h);
  const std::string dir = host_directory(host);
  if (dir == "." && host.find_first_of("\\/:") == std::string::npos) return found.cFileName;
  const std::size_t cut = host.find_last_of("\\/:");
  return host.substr(0, cut + 1) + found.cFileName;
}

// A new file beside `target`, named with six characters more, made anew
// (never one that is there already).
Result<HANDLE> new_beside(const std::string& target, std::string& temp) {
  static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  unsigned long seed = ::GetCurrentProcessId() * 2654435761u ^ ::GetTickCount();
  for (int tries = 0; tries < 100; ++tries) {
    temp = target + ".";
    for (int i = 0; i < 6; ++i) {
      seed = seed * 1103515245u + 12345u;
      temp += kDigits[(seed >> 16) % 36];
    }
    Result<HANDLE> h = win::open_file(temp, GENERIC_WRITE, 0, CREATE_NEW);
    if (h || h.status().code() != EEXIST) return h;
  }
  return Status(EEXIST);
}

// The file that `host` stands for when it is there: the end of its chain of
// links, as Windows names the file it opened, else `host` itself.
Result<std::string> end_of_links(const std::string& host) {
  static constexpr char kFollowing[] = "cannot follow the link to it";
  Result<HANDLE> h = win::open_file(host, FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS);
  if (!h) {
    if (h.status().code() == ENOENT) return host;  // dangling: the link's own name
    return Status(h.status().code(), kFollowing);
  }
  std::vector<char> name(MAX_PATH + 1);
  DWORD n = ::GetFinalPathNameByHandleA(*h, name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
  if (n >= name.size()) {
    name.resize(n + 1);
    n = ::GetFinalPathNameByHandleA(*h, name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
  }
  const Status failure = n == 0 || n >= name.size() ? last_error(kFollowing) : Status();
  if (!::CloseHandle(*h) && failure) return last_error(kFollowing);
  if (!failure) return failure;
  std::string end(name.data(), n);
  // \\?\C:\... and \\?\UNC\server\share\... as the plain names they stand for.
  if (end.rfind("\\\\?\\UNC\\", 0) == 0) return "\\\\" + end.substr(8);
  if (end.rfind("\\\\?\\", 0) == 0 && end.size() > 6 && end[5] == ':') return end.substr(4);
  return end;
}

// The old file's access list, to be given to the new one; empty when it has
// none of its own to give (a file system without access lists).
Result<std::vector<unsigned char>> access_list_of(const std::string& host) {
  static constexpr char kReading[] = "cannot read the old file's permissions";
  DWORD needed = 0;
  if (::GetFileSecurityA(host.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed) ||
      ::GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    const DWORD e = ::GetLastError();
    if (e == ERROR_NOT_SUPPORTED || e == ERROR_INVALID_FUNCTION) return std::vector<unsigned char>{};
    return win::status_of(e, kReading);
  }
  std::vector<unsigned char> sd(needed);
  if (!::GetFileSecurityA(host.c_str(), DACL_SECURITY_INFORMATION, sd.data(), needed, &needed))
    return last_error(kReading);
  return sd;
}

Status abandon(HANDLE h, const std::string& temp, Status failure) {
  if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  ::DeleteFileA(temp.c_str());
  return failure;
}

}  // namespace

Status replace_file(const char* dos_path, std::string_view bytes) {
  Result<std::string> written = host_path(dos_path);
  if (!written) return Status(written.status().code(), "cannot find its directory");
  bool fresh = false;
  const std::string named = name_on_disk(*written, fresh);
  std::string target = named;
  std::vector<unsigned char> access;
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  if (!fresh) {
    Result<std::string> end = end_of_links(named);
    if (!end) return end.status();
    target = *end;
    attributes = ::GetFileAttributesA(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES && ::GetLastError() != ERROR_FILE_NOT_FOUND)
      return last_error("cannot read the old file's attributes");
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      Result<std::vector<unsigned char>> list = access_list_of(target);
      if (!list) return list.status();
      access = std::move(*list);
    }
  }

  std::string temp;
  Result<HANDLE> h = new_beside(target, temp);
  if (!h)
    return Status(h.status().code(), host_directory(temp) == "." ? "cannot create a new file in the current directory"
                                                                  : "cannot create a new file in its directory");
  static constexpr char kWriting[] = "cannot write the new file";
  if (Status s = win::write_whole(*h, bytes.data(), bytes.size(), false, kWriting); !s) return abandon(*h, temp, s);
  if (!::FlushFileBuffers(*h)) return abandon(*h, temp, last_error(kWriting));
  if (!::CloseHandle(*h)) return abandon(INVALID_HANDLE_VALUE, temp, last_error(kWriting));
  // The old file's permissions go to the new one: its access list, and its
  // attributes, read-only among them (a read-only file may be moved).
  if (!access.empty() &&
      !::SetFileSecurityA(temp.c_str(), DACL_SECURITY_INFORMATION, reinterpret_cast<PSECURITY_DESCRIPTOR>(access.data())))
    return abandon(INVALID_HANDLE_VALUE, temp, last_error("cannot give the new file the old one's permissions"));
  constexpr DWORD kKept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                          FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  const bool read_only = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & kKept) != 0 &&
      !::SetFileAttributesA(temp.c_str(), attributes & kKept))
    return abandon(INVALID_HANDLE_VALUE, temp, last_error("cannot give the new file the old one's permissions"));
  static constexpr char kReplacing[] = "cannot replace the old file";
  if (read_only && !::SetFileAttributesA(target.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY})) {
    const Status failure = last_error(kReplacing);
    ::SetFileAttributesA(temp.c_str(), FILE_ATTRIBUTE_NORMAL);  // so that it can be deleted
    return abandon(INVALID_HANDLE_VALUE, temp, failure);
  }
  // The move itself reaches the disk before it returns.
  if (!::MoveFileExA(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const Status failure = last_error(kReplacing);
    if (read_only && !::SetFileAttributesA(target.c_str(), attributes)) {
      // The old file stays whole, only no longer read-only.
    }
    if (!::SetFileAttributesA(temp.c_str(), FILE_ATTRIBUTE_NORMAL)) {
      // The delete below fails too, and the new file is left beside the old.
    }
    return abandon(INVALID_HANDLE_VALUE, temp, failure);
  }
  if (fresh) note_created(target);
  return {};
}

}  // namespace dos
