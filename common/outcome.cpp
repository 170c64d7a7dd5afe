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

void Report::problem(int why, std::string line) {
  if (gravity(why) > gravity(status)) status = why;
  problems.push_back(std::move(line));
}

void Report::note(std::string line) { problems.push_back(std::move(line)); }

int tell(std::string_view name, const Report& r) {
  for (const std::string& line : r.lines) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  for (const std::string& line : r.problems)
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(name.size()), name.data(), line.c_str());
  return r.status;
}

}  // namespace outcome
