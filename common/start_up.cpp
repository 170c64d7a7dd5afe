// SPDX-License-Identifier: Apache-2.0
#include "common/start_up.h"

namespace start_up {

// Words the failures of start-up calls, one line per call, with the status's reason worked in; it
// only builds text and neither prints nor ends the program.
std::string set_up_failure(SetUp call, const dos::Status& why) {
  const std::string reason = why.reason();
  switch (call) {
    case SetUp::writes:
      return "cannot make failed writes fail rather than end the program (" + reason + "): nothing was done";
    case SetUp::mappings:
      return "warning: cannot guard mapped files (" + reason + "): USER.LST is read in blocks";
    case SetUp::leases:
      return "warning: cannot guard leases (" + reason + "): a message still being written cannot be told";
    case SetUp::terminal:
      return "warning: " + reason;  // the step says what could not be had
    case SetUp::exit_flush:
      return "warning: cannot have standard output written out at exit (" + reason + ")";
  }
  // Reached only by a value outside the enumerators; without a default label, compilers can warn
  // of a new SetUp that has no case.
  return reason;
}

std::vector<std::string> set_up_warnings(std::initializer_list<SetUpCall> calls) {
  std::vector<std::string> lines;
  // A failed SetUp::writes would be listed like the others: nothing here asks goes_on_without().
  for (const SetUpCall& c : calls)
    if (!c.status) lines.push_back(set_up_failure(c.call, c.status));
  return lines;
}

}  // namespace start_up
