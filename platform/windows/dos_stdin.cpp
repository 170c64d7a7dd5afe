// SPDX-License-Identifier: Apache-2.0
// Standard input at a Windows console: the line is typed with the
// console's own echo and line editing, and a Ctrl-Z typed there arrives as
// the byte 0x1A, which ends the input as it does in DOS.  The console's
// input mode is put back after each line, and on Ctrl-C or Ctrl-Break.
#include "platform/dos_stdin.h"
#include "platform/stdin_host.h"
#include "platform/windows/io.h"
#include "platform/process.h"

namespace dos {
namespace {

constexpr DWORD kLineModes = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT;

HANDLE input() { return ::GetStdHandle(STD_INPUT_HANDLE); }

DWORD saved_mode = 0;
volatile LONG altered = 0;  // the console holds our mode, not saved_mode

void put_back() {
  if (::InterlockedExchange(&altered, 0) != 0) ::SetConsoleMode(input(), saved_mode);
}

BOOL WINAPI on_ending_event(DWORD) {
  put_back();
  return FALSE;  // and the program ends as it would have
}

}  // namespace

namespace detail {

bool begin_terminal_read() {
  DWORD mode;
  if (!::GetConsoleMode(input(), &mode)) return false;  // no console: a file or a pipe
  if ((mode & kLineModes) == kLineModes) return true;
  saved_mode = mode;
  ::InterlockedExchange(&altered, 1);
  if (!::SetConsoleMode(input(), mode | kLineModes)) {
    ::InterlockedExchange(&altered, 0);
    note_input_problem("cannot set the console for typing a line", last_error());
    return false;
  }
  return true;
}

void end_terminal_read() {
  if (altered == 0) return;
  ::InterlockedExchange(&altered, 0);
  if (!::SetConsoleMode(input(), saved_mode))
    note_input_problem("cannot put the console's settings back", last_error());
}

Result<std::size_t> stdin_read(unsigned char* into, std::size_t size) {
  const HANDLE in = input();
  if (in == nullptr || in == INVALID_HANDLE_VALUE) return std::size_t{0};  // none at all: ended
  return win::read_some(in, into, size);
}

}  // namespace detail

Status restore_terminal_on_signals() {
  if (!::SetConsoleCtrlHandler(on_ending_event, TRUE)) return last_error("cannot have Ctrl-C put the console back");
  return {};
}

}  // namespace dos
