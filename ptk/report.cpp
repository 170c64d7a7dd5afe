// SPDX-License-Identifier: Apache-2.0
#include "ptk/report.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/dos_stdout.h"

namespace ptk {
namespace {
bool told = false;
}  // namespace

void report(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  va_list again;
  va_copy(again, ap);
  const int n = std::vsnprintf(nullptr, 0, format, ap);
  va_end(ap);
  if (n >= 0) {
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    dos::out_write(text.data(), static_cast<std::size_t>(n));
  }
  va_end(again);
  told = true;
}

bool reported() { return told; }

}  // namespace ptk
