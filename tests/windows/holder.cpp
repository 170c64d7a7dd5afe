// SPDX-License-Identifier: Apache-2.0
// holder write FILE | run DOS-FILE | turn DOS-FILE: holds, for the Windows
// tests, what another program would hold while PTK runs: FILE open for
// writing as DOSBox or a tosser opens a message it writes (sharing read and
// write), the run lock of the netmail folder that holds DOS-FILE, or the
// turn at DOS-FILE (INTERNET.DAT).  It says "holding" on its standard
// output, and lets go when its standard input ends.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/dos_file.h"
#include "platform/run_lock.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::puts("usage: holder write FILE | run DOS-FILE | turn DOS-FILE");
    return 2;
  }
  HANDLE file = INVALID_HANDLE_VALUE;
  std::optional<dos::Result<dos::Lock>> lock;
  std::optional<dos::Result<dos::File>> open;
  std::optional<dos::Result<dos::Lock>> turn;
  if (std::strcmp(argv[1], "write") == 0) {
    file = ::CreateFileA(argv[2], GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      std::printf("cannot open %s for writing: error %lu\n", argv[2], ::GetLastError());
      return 1;
    }
  } else if (std::strcmp(argv[1], "run") == 0) {
    lock.emplace(dos::lock_directory_of(argv[2]));
    if (!*lock) {
      std::printf("cannot take the run lock: %s\n", lock->status().reason().c_str());
      return 1;
    }
  } else if (std::strcmp(argv[1], "turn") == 0) {
    open.emplace(dos::open_append(argv[2]));
    if (*open) turn.emplace((*open)->lock());
    if (!*open || !*turn) {
      std::printf("cannot take the turn at %s\n", argv[2]);
      return 1;
    }
  } else {
    std::printf("unknown: %s\n", argv[1]);
    return 2;
  }
  std::fputs("holding\n", stdout);
  std::fflush(stdout);
  char buf[64];
  DWORD n;
  while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), buf, sizeof buf, &n, nullptr) && n > 0) {
  }
  if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
  return 0;
}
