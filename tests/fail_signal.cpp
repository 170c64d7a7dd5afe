// SPDX-License-Identifier: Apache-2.0
// Preloaded into a program under test (LD_PRELOAD), makes its signal(2) and
// sigaction(2) fail with EINVAL for the one signal that PTK_TEST_FAIL_SIGNAL
// numbers, so that a start-up call that sets that signal fails for real.
#include <dlfcn.h>
#include <signal.h>

#include <cerrno>
#include <cstdlib>

namespace {

bool refused(int sig) {
  const char* which = std::getenv("PTK_TEST_FAIL_SIGNAL");
  return which != nullptr && std::atoi(which) == sig;
}

}  // namespace

extern "C" int sigaction(int sig, const struct sigaction* act, struct sigaction* old) {
  using Real = int (*)(int, const struct sigaction*, struct sigaction*);
  static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "sigaction"));
  if (act != nullptr && refused(sig)) {
    errno = EINVAL;
    return -1;
  }
  return real(sig, act, old);
}

extern "C" sighandler_t signal(int sig, sighandler_t handler) {
  using Real = sighandler_t (*)(int, sighandler_t);
  static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "signal"));
  if (refused(sig)) {
    errno = EINVAL;
    return SIG_ERR;
  }
  return real(sig, handler);
}
