// SPDX-License-Identifier: Apache-2.0
// The run lock on Windows.  A folder cannot be locked as a file is, so the
// lock is a mutex named for the folder itself, by the volume and file
// number Windows gives it: every way of writing the folder's name
// (C:\DOSBox\C\FD\NETMAIL, a mapped drive, another case) meets the same
// mutex, and the system lets go of it when the run ends, however it ends.
#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/dos_path.h"
#include "platform/run_lock.h"
#include "platform/windows/io.h"

namespace dos {
namespace {

// The mutex's name for the folder open as `dir`.
Result<std::string> lock_name(HANDLE dir) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(dir, &info)) return last_error();
  char name[96];
  std::snprintf(name, sizeof name, "Global\\PTK-netmail-%08lx-%08lx%08lx",
                static_cast<unsigned long>(info.dwVolumeSerialNumber), static_cast<unsigned long>(info.nFileIndexHigh),
                static_cast<unsigned long>(info.nFileIndexLow));
  return std::string(name);
}

}  // namespace

Result<Lock> lock_directory_of(const char* file) {
  Result<std::string> host = host_path(file);
  if (!host) return host.status();
  Result<HANDLE> dir = win::open_file(host_directory(*host), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS);
  if (!dir) return dir.status();
  Result<std::string> name = lock_name(*dir);
  ::CloseHandle(*dir);
  if (!name) return name.status();
  HANDLE mutex = ::CreateMutexA(nullptr, FALSE, name->c_str());
  // In the global namespace where we may, else in the session's.
  if (mutex == nullptr && ::GetLastError() == ERROR_ACCESS_DENIED)
    mutex = ::CreateMutexA(nullptr, FALSE, name->substr(sizeof "Global\\" - 1).c_str());
  if (mutex == nullptr) return last_error();
  switch (::WaitForSingleObject(mutex, 0)) {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED:  // a run that ended without letting go: ours now
      return Lock(reinterpret_cast<std::intptr_t>(mutex), true);
    case WAIT_TIMEOUT:
      ::CloseHandle(mutex);
      return Status(EWOULDBLOCK);
    default: {
      const Status failure = last_error();
      ::CloseHandle(mutex);
      return failure;
    }
  }
}

bool held_elsewhere(const Status& failure) { return failure.code() == EWOULDBLOCK; }

}  // namespace dos
