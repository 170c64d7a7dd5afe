// SPDX-License-Identifier: Apache-2.0
// Standard input at a Linux terminal: the suspend key turned into a plain
// Ctrl-Z byte while a line is typed, and the terminal's settings put back
// after the read and on the signals that end the program.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dos_stdin.h"
#include "platform/posix/io.h"
#include "platform/stdin_host.h"
#include "platform/process.h"

namespace dos {
namespace {

// The terminal's settings as the read found them, and the same with the
// suspend character off.  `altered` says the terminal holds the latter; the
// signal handlers read it, so it is set before and cleared after the change.
termios saved_settings;
termios reading_settings;
volatile sig_atomic_t altered = 0;

int set_terminal(const termios& t) {
  return posix::retry([&] { return tcsetattr(STDIN_FILENO, TCSANOW, &t); });
}

// Safe inside a signal handler: tcsetattr is async-signal-safe.
void put_back() {
  if (altered) {
    set_terminal(saved_settings);
    altered = 0;
  }
}

extern "C" void on_ending_signal(int sig) {
  const int e = errno;
  put_back();
  // The default action is back (SA_RESETHAND): the signal raised again ends
  // the program as it would have without us.
  raise(sig);
  errno = e;
}

Status catch_signal(int sig, void (*handler)(int), int flags);

extern "C" void on_stop_signal(int) {
  const int e = errno;
  const bool was_reading = altered;
  put_back();
  // Stop with the terminal as the shell knows it ...
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  // ... and on SIGCONT take up the read where it was.
  (void)catch_signal(SIGTSTP, on_stop_signal, SA_RESTART);  // as it was a moment ago
  if (was_reading && set_terminal(reading_settings) == 0) altered = 1;
  errno = e;
}

// Installs `handler` unless the signal is ignored or already handled: an
// ignored SIGHUP (nohup) or SIGINT (a background job) stays ignored.
Status catch_signal(int sig, void (*handler)(int), int flags) {
  static constexpr char kSetting[] = "cannot have a signal put the terminal back";
  struct sigaction old;
  if (sigaction(sig, nullptr, &old) != 0) return last_error(kSetting);
  if (old.sa_handler != SIG_DFL) return {};
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  if (sigaction(sig, &sa, nullptr) != 0) return last_error(kSetting);
  return {};
}

}  // namespace

namespace detail {

// Switches the suspend character off for one read; false when standard
// input is no terminal or its settings cannot be changed.
bool begin_terminal_read() {
  if (isatty(STDIN_FILENO) != 1) return false;
  termios now;
  if (tcgetattr(STDIN_FILENO, &now) != 0) {
    detail::note_input_problem("cannot read the terminal's settings", last_error());
    return false;
  }
  saved_settings = now;
  reading_settings = now;
  reading_settings.c_cc[VSUSP] = _POSIX_VDISABLE;
  altered = 1;
  if (set_terminal(reading_settings) != 0) {
    altered = 0;
    detail::note_input_problem("cannot switch off the terminal's suspend key", last_error());
    return false;
  }
  return true;
}

void end_terminal_read() {
  if (!altered) return;
  const int rc = set_terminal(saved_settings);
  const int e = errno;
  altered = 0;
  if (rc != 0) detail::note_input_problem("cannot put the terminal's settings back", Status(e));
}

Result<std::size_t> stdin_read(unsigned char* into, std::size_t size) {
  return posix::read_some(STDIN_FILENO, into, size);
}

}  // namespace detail

Status restore_terminal_on_signals() {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
    if (Status s = catch_signal(sig, on_ending_signal, SA_RESETHAND | SA_RESTART); !s) return s;
  return catch_signal(SIGTSTP, on_stop_signal, SA_RESTART);
}

}  // namespace dos
