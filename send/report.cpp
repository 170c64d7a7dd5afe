// SPDX-License-Identifier: Apache-2.0
#include "send/report.h"

namespace send {
namespace {

int gravity(int status) {
  switch (status) {
    case kBadUsage:
    case kConfig:
      return 4;
    case kIoError:
      return 3;
    case kTryLater:
      return 2;
    case kDataError:
      return 1;
    default:
      return 0;
  }
}

}  // namespace

int graver(int a, int b) { return gravity(b) > gravity(a) ? b : a; }

void Report::raise(int why) { status = graver(status, why); }

void Report::problem(int why, std::string line) {
  raise(why);
  problems.push_back(std::move(line));
}

}  // namespace send
