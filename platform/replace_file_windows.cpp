// SPDX-License-Identifier: Apache-2.0
// A whole file put in place of another on Windows: the new bytes beside
// the old file, on the disk, then moved over it.
#include <cerrno>
#include <string>

#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/win_io.h"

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
  const std::string target = name_on_disk(*written, fresh);

  std::string temp;
  Result<HANDLE> h = new_beside(target, temp);
  if (!h)
    return Status(h.status().code(), host_directory(temp) == "." ? "cannot create a new file in the current directory"
                                                                  : "cannot create a new file in its directory");
  static constexpr char kWriting[] = "cannot write the new file";
  if (Status s = win::write_whole(*h, bytes.data(), bytes.size(), false, kWriting); !s) return abandon(*h, temp, s);
  if (!::FlushFileBuffers(*h)) return abandon(*h, temp, last_error(kWriting));
  if (!::CloseHandle(*h)) return abandon(INVALID_HANDLE_VALUE, temp, last_error(kWriting));
  // The old file's attributes (read-only aside) go to the new one.
  if (!fresh) {
    const DWORD attributes = ::GetFileAttributesA(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
      ::SetFileAttributesA(temp.c_str(), attributes & (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                                       FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED));
  }
  // The move itself reaches the disk before it returns.
  if (!::MoveFileExA(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return abandon(INVALID_HANDLE_VALUE, temp, last_error("cannot replace the old file"));
  if (fresh) note_created(target);
  return {};
}

}  // namespace dos
