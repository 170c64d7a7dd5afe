// SPDX-License-Identifier: Apache-2.0
// The console on Windows: CONOUT$, the screen itself, which a redirected
// standard output never reaches.  Where the console takes virtual-terminal
// sequences (Windows 10 on), the sequences of screen.cpp and console.cpp go
// to it as they are; elsewhere the few that those send are carried out
// here with the console API.
#include <cstdlib>
#include <cstring>

#include "platform/console_host.h"
#include "platform/windows/io.h"

namespace dos::detail {
namespace {

HANDLE screen = INVALID_HANDLE_VALUE;
bool takes_vt = false;

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
constexpr DWORD ENABLE_VIRTUAL_TERMINAL_PROCESSING = 0x0004;
#endif

Status api_failure() { return last_error(); }

Result<CONSOLE_SCREEN_BUFFER_INFO> state() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!::GetConsoleScreenBufferInfo(screen, &info)) return api_failure();
  return info;
}

Status move_to(SHORT x, SHORT y) {
  return ::SetConsoleCursorPosition(screen, COORD{x, y}) ? Status() : api_failure();
}

// Blanks `n` cells from `from` in the console colour.
Status blank(COORD from, DWORD n, WORD attribute) {
  DWORD done;
  if (!::FillConsoleOutputCharacterA(screen, ' ', n, from, &done)) return api_failure();
  if (!::FillConsoleOutputAttribute(screen, attribute, n, from, &done)) return api_failure();
  return {};
}

Status put_text(const char* p, std::size_t n) {
  while (n > 0) {
    DWORD done = 0;
    if (!::WriteConsoleA(screen, p, static_cast<DWORD>(n), &done, nullptr)) return api_failure();
    p += done;
    n -= done;
  }
  return {};
}

// One row down in the same column, the screen scrolled up at the bottom.
Status line_feed() {
  const Result<CONSOLE_SCREEN_BUFFER_INFO> was = state();
  if (!was) return was.status();
  if (Status s = put_text("\n", 1); !s) return s;  // to column 1 of the next row
  const Result<CONSOLE_SCREEN_BUFFER_INFO> now = state();
  if (!now) return now.status();
  return move_to(was->dwCursorPosition.X, now->dwCursorPosition.Y);
}

// The console colour from VT's SGR number `n`.
void set_colour(WORD& attribute, int n) {
  // VT numbers its colours red-green-blue, the console blue-green-red.
  static const WORD dos_of_vt[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  if (n >= 30 && n <= 37) attribute = static_cast<WORD>((attribute & 0xFFF0) | dos_of_vt[n - 30]);
  if (n >= 90 && n <= 97) attribute = static_cast<WORD>((attribute & 0xFFF0) | dos_of_vt[n - 90] | 8);
  // 5 and 25 (blink on and off): the console has no blink.
}

// One sequence ESC [ params final.
Status carry_out(const int* params, int count, char final) {
  const Result<CONSOLE_SCREEN_BUFFER_INFO> info = state();
  if (!info) return info.status();
  const COORD at = info->dwCursorPosition;
  const SHORT width = info->dwSize.X;
  switch (final) {
    case 'G':
      return move_to(static_cast<SHORT>((count > 0 && params[0] > 0 ? params[0] : 1) - 1), at.Y);
    case 'K':
      return blank(at, static_cast<DWORD>(width - at.X), info->wAttributes);
    case 'J':
      return blank(COORD{0, 0}, static_cast<DWORD>(width) * static_cast<DWORD>(info->dwSize.Y), info->wAttributes);
    case 'H': {
      const int row = count > 0 && params[0] > 0 ? params[0] : 1;
      const int column = count > 1 && params[1] > 0 ? params[1] : 1;
      return move_to(static_cast<SHORT>(column - 1), static_cast<SHORT>(info->srWindow.Top + row - 1));
    }
    case 'm': {
      WORD attribute = info->wAttributes;
      for (int i = 0; i < count; ++i) set_colour(attribute, params[i]);
      return ::SetConsoleTextAttribute(screen, attribute) ? Status() : api_failure();
    }
    default:
      return {};  // none of ours
  }
}

Status interpret(const char* p, std::size_t n) {
  const char* const end = p + n;
  while (p < end) {
    const char* text = p;
    while (p < end && *p != '\x1b') ++p;
    if (p > text)
      if (Status s = put_text(text, static_cast<std::size_t>(p - text)); !s) return s;
    if (p == end) break;
    ++p;  // ESC
    if (p < end && *p == 'D') {
      ++p;
      if (Status s = line_feed(); !s) return s;
      continue;
    }
    if (p == end || *p != '[') continue;
    ++p;
    int params[8] = {};
    int count = 0;
    while (p < end && ((*p >= '0' && *p <= '9') || *p == ';')) {
      if (count == 0) count = 1;
      if (*p == ';') {
        if (count < 8) ++count;
      } else if (count <= 8) {
        params[count - 1] = params[count - 1] * 10 + (*p - '0');
      }
      ++p;
    }
    if (p == end) break;
    if (Status s = carry_out(params, count, *p++); !s) return s;
  }
  return {};
}

}  // namespace

bool console_open() {
  Result<HANDLE> h = win::open_file("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    OPEN_EXISTING);
  if (!h) return false;
  DWORD mode;
  if (!::GetConsoleMode(*h, &mode)) {
    ::CloseHandle(*h);
    return false;
  }
  screen = *h;
  takes_vt = ::SetConsoleMode(screen, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
  // PTK_CONSOLE_API=1 keeps to the console API, as an older console needs.
  if (const char* api = std::getenv("PTK_CONSOLE_API"); api != nullptr && std::strcmp(api, "1") == 0) takes_vt = false;
  return true;
}

Status console_write(const char* bytes, std::size_t size) {
  if (takes_vt) return win::write_whole(screen, bytes, size, false);
  return interpret(bytes, size);
}

}  // namespace dos::detail
