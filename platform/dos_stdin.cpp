// SPDX-License-Identifier: Apache-2.0
// Line input from standard input in DOS text mode, the same on every host;
// the terminal or console around each read is the host's (stdin_host.h).
#include "platform/dos_stdin.h"

#include <cstring>

#include "platform/stdin_host.h"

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

}  // namespace

namespace detail {

void note_input_problem(const char* what, const Status& why) {
  In& s = in();
  if (s.problem.empty()) s.problem = std::string(what) + ": " + why.reason();
}

}  // namespace detail

namespace {

// The next byte of standard input, or -1 once the input has ended.
int next_byte(In& s) {
  if (s.pos == s.len) {
    if (s.ended) return -1;
    Result<std::size_t> n = detail::stdin_read(s.buf, sizeof s.buf);
    if (!n) detail::note_input_problem("cannot read standard input", n.status());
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

void in_line(char* line, std::size_t size) {
  In& s = in();
  std::size_t n = 0;
  if (!s.ended) {
    const bool terminal = detail::begin_terminal_read();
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
    if (terminal) detail::end_terminal_read();
  }
  line[n] = '\0';
}

const std::string& in_problem() { return in().problem; }

}  // namespace dos
