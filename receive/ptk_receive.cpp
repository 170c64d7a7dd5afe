// SPDX-License-Identifier: Apache-2.0
// ptk-receive: a mail server's delivery agent for a WWIV board.  It reads
// one Internet mail from standard input and writes it into the netmail
// directory as a message for the board user the recipient names, which
// PTK then tosses.  Its exit status tells the mail server what happened.
#include <cstdio>

#include "common/command_line.h"
#include "platform/process.h"
#include "receive/delivery.h"
#include "receive/options.h"

int main(int argc, char** argv) {
  // A write past the file-size limit fails, and is then reported, rather
  // than end the delivery half done.
  if (const dos::Status s = dos::survive_failed_writes(); !s) {
    std::fprintf(stderr, "ptk-receive: %s\n", s.reason().c_str());
    return receive::kIoError;
  }
  const cli::Program program{"ptk-receive", PTK_VERSION, receive::kUsageText};
  const receive::Options o = receive::read_options(argc, argv);
  switch (o.action) {
    case receive::Options::Action::help:
      return cli::show_usage(program);
    case receive::Options::Action::version:
      return cli::show_version(program);
    case receive::Options::Action::refuse:
      std::fputs(o.refusal.c_str(), stderr);
      return receive::kUsage;
    case receive::Options::Action::deliver:
      break;
  }
  const receive::Outcome outcome = receive::deliver(o);
  if (!outcome.message.empty()) std::fprintf(stderr, "ptk-receive: %s\n", outcome.message.c_str());
  return outcome.status;
}
