// SPDX-License-Identifier: Apache-2.0
#include "platform/delay.h"

#include <time.h>

#include <cerrno>

#include "platform/posix/io.h"

namespace dos {
namespace {

timespec span_of(unsigned ms) {
  timespec t;
  t.tv_sec = static_cast<time_t>(ms / 1000);
  t.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  return t;
}

// The relative wait, for a system without the monotonic clock.
void relative_wait(unsigned ms) {
  timespec left = span_of(ms);
  posix::retry([&] { return nanosleep(&left, &left); });
}

}  // namespace

void delay_ms(unsigned ms) {
  // An absolute deadline on the monotonic clock, so an interrupted wait
  // resumes for just the time that is left.
  timespec until;
  if (clock_gettime(CLOCK_MONOTONIC, &until) != 0) return relative_wait(ms);
  const timespec span = span_of(ms);
  until.tv_sec += span.tv_sec;
  until.tv_nsec += span.tv_nsec;
  if (until.tv_nsec >= 1000000000L) {
    until.tv_nsec -= 1000000000L;
    ++until.tv_sec;
  }
  const int rc = posix::retry([&] {
    // This one returns its error instead of setting errno.
    const int e = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
    if (e != 0) errno = e;
    return e != 0 ? -1 : 0;
  });
  if (rc != 0) relative_wait(ms);
}

}  // namespace dos
