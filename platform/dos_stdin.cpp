// SPDX-License-Identifier: Apache-2.0
// Line input from standard input in DOS text mode, with the terminal's
// suspend key turned into a plain Ctrl-Z byte while a line is typed.
#include "platform/dos_stdin.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix_io.h"

namespace dos {
namespace {

constexpr unsigned char kCtrlZ = 0x1A;
constexpr unsigned char kCR = 0x0D;

struct In {
  unsigned char buf[4096];
  std::size_t pos = 0, len = 0;
  bool ended = false;
  std::string problem;
};

In& in() {
  static In s;
  return s;
}

void note(const char* what, int err) {
  In& s = in();
  if (s.problem.empty()) s.problem = std::string(what) + ": " + std::strerror(err);
}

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

void catch_signal(int sig, void (*handler)(int), int flags);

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
  catch_signal(SIGTSTP, on_stop_signal, SA_RESTART);
  if (was_reading && set_terminal(reading_settings) == 0) altered = 1;
  errno = e;
}

// Installs `handler` unless the signal is ignored or already handled: an
// ignored SIGHUP (nohup) or SIGINT (a background job) stays ignored.
void catch_signal(int sig, void (*handler)(int), int flags) {
  struct sigaction old;
  if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) return;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

// Switches the suspend character off for one read; false when standard
// input is no terminal or its settings cannot be changed.
bool begin_terminal_read() {
  if (isatty(STDIN_FILENO) != 1) return false;
  termios now;
  if (tcgetattr(STDIN_FILENO, &now) != 0) {
    note("cannot read the terminal's settings", errno);
    return false;
  }
  saved_settings = now;
  reading_settings = now;
  reading_settings.c_cc[VSUSP] = _POSIX_VDISABLE;
  altered = 1;
  if (set_terminal(reading_settings) != 0) {
    altered = 0;
    note("cannot switch off the terminal's suspend key", errno);
    return false;
  }
  return true;
}

void end_terminal_read() {
  if (!altered) return;
  const int rc = set_terminal(saved_settings);
  const int e = errno;
  altered = 0;
  if (rc != 0) note("cannot put the terminal's settings back", e);
}

// The next byte of standard input, or -1 once the input has ended.
int next_byte(In& s) {
  if (s.pos == s.len) {
    if (s.ended) return -1;
    Result<std::size_t> n = posix::read_some(STDIN_FILENO, s.buf, sizeof s.buf);
    if (!n) note("cannot read standard input", n.status().code());
    if (!n || *n == 0) {
      s.ended = true;
      return -1;
    }
    s.pos = 0;
    s.len = *n;
  }
  return s.buf[s.pos++];
}

}  // namespace

void restore_terminal_on_signals() {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) catch_signal(sig, on_ending_signal, SA_RESETHAND | SA_RESTART);
  catch_signal(SIGTSTP, on_stop_signal, SA_RESTART);
}

void in_line(char* line, std::size_t size) {
  In& s = in();
  std::size_t n = 0;
  if (!s.ended) {
    const bool terminal = begin_terminal_read();
    for (;;) {
      const int c = next_byte(s);
      if (c < 0 || c == '\n') break;
      if (c == kCR) continue;
      if (c == kCtrlZ) {
        s.ended = true;
        break;
      }
      if (n + 1 < size) line[n++] = static_cast<char>(c);
    }
    if (terminal) end_terminal_read();
  }
  line[n] = '\0';
}

const std::string& in_problem() { return in().problem; }

}  // namespace dos
