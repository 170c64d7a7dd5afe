// SPDX-License-Identifier: Apache-2.0
// typed_keys KEYS PROGRAM [ARG...]: puts KEYS into the console's input as
// if typed ('z' Ctrl-Z, 'e' Enter, any other character itself), then runs
// PROGRAM on the same console and ends with its exit code.  For the console
// tests under wine, whose console on a Unix terminal drops a typed Ctrl-Z.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

void key(std::vector<INPUT_RECORD>& keys, WORD vk, char c, DWORD ctrl) {
  for (const BOOL down : {TRUE, FALSE}) {
    INPUT_RECORD r = {};
    r.EventType = KEY_EVENT;
    r.Event.KeyEvent.bKeyDown = down;
    r.Event.KeyEvent.wRepeatCount = 1;
    r.Event.KeyEvent.wVirtualKeyCode = vk;
    r.Event.KeyEvent.uChar.AsciiChar = c;
    r.Event.KeyEvent.dwControlKeyState = ctrl;
    keys.push_back(r);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: typed_keys KEYS PROGRAM [ARG...]\n", stderr);
    return 2;
  }
  std::vector<INPUT_RECORD> keys;
  for (const char* k = argv[1]; *k != '\0'; ++k) {
    if (*k == 'z')
      key(keys, 'Z', '\x1a', LEFT_CTRL_PRESSED);
    else if (*k == 'e')
      key(keys, VK_RETURN, '\r', 0);
    else
      key(keys, static_cast<WORD>(::VkKeyScanA(*k) & 0xFF), *k, 0);
  }
  DWORD written = 0;
  if (!::WriteConsoleInputA(::GetStdHandle(STD_INPUT_HANDLE), keys.data(), static_cast<DWORD>(keys.size()), &written) ||
      written != keys.size()) {
    std::fprintf(stderr, "typed_keys: cannot write the console's input: error %lu\n", ::GetLastError());
    return 2;
  }
  std::string line = "\"" + std::string(argv[2]) + "\"";
  for (int i = 3; i < argc; ++i) line += " \"" + std::string(argv[i]) + "\"";
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi;
  if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
    std::fprintf(stderr, "typed_keys: cannot run %s: error %lu\n", argv[2], ::GetLastError());
    return 2;
  }
  ::WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 2;
  if (!::GetExitCodeProcess(pi.hProcess, &code)) code = 2;
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  return static_cast<int>(code);
}
