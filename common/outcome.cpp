// SPDX-License-Identifier: Apache-2.0
#include "common/outcome.h"

#include <sysexits.h>

#include <cstdio>

namespace outcome {
namespace {

int gravity(int status) {
  switch (status) {
    case EX_OK:
      return 0;
    case EX_USAGE:
    case EX_CONFIG:
      return 4;
    case EX_IOERR:
      return 3;
    case EX_TEMPFAIL:
      return 2;
    default:
      return 1;
  }
}

}  // namespace

int graver(int a, int b) { return gravity(b) > gravity(a) ? b : a; }

void Report::raise(int why) { status = graver(status, why); }

void Report::problem(int why, std::string line) {
  raise(why);
  problems.push_back(std::move(line));
}

void Report::note(std::string line) { problems.push_back(std::move(line)); }

int tell(std::string_view name, const Report& r, std::optional<int> unwritten) {
  for (const std::string& line : r.lines) std::printf("%s\n", line.c_str());
  const bool out_written = std::fflush(stdout) == 0 && !std::ferror(stdout);
  for (const std::string& line : r.problems)
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(name.size()), name.data(), line.c_str());
  const bool err_written = std::fflush(stderr) == 0 && !std::ferror(stderr);
  if (unwritten && !(out_written && err_written)) return graver(r.status, *unwritten);
  return r.status;
}

}  // namespace outcome
