// SPDX-License-Identifier: Apache-2.0
#include "send/sendmail_answer.h"

#include <cstring>

namespace send {
namespace {

using Verdict = SendmailAnswer::Verdict;

// The first line of what it said, printable, or that it said nothing.
std::string first_line(const std::string& said) {
  std::string line = said.substr(0, said.find('\n'));
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) >= 127) c = '?';
  return line.empty() ? "it said nothing" : line;
}

}  // namespace

SendmailAnswer answer_of(const dos::ProgramEnd& end, long limit_s) {
  if (end.timed_out)
    return {Verdict::later, "had not finished after " + std::to_string(limit_s) +
                                " seconds and was stopped, with every program it started"};
  if (end.signal != 0)
    return {Verdict::later, "was killed by signal " + std::to_string(end.signal) + " (" + strsignal(end.signal) + ")"};
  if (end.status == 0) return {Verdict::sent, {}};
  if (end.status == kTempFail || end.status == kOsError)
    return {Verdict::later, "asked to try again later, exit status " + std::to_string(end.status) + " (" +
                                first_line(end.said) + ")"};
  return {Verdict::refused, "the mail server refused it (exit status " + std::to_string(end.status) + ")"};
}

}  // namespace send
