// SPDX-License-Identifier: Apache-2.0
// ptk-receive: a mail server's delivery agent for a WWIV board.  It reads
// one Internet mail from standard input and writes it into the netmail
// directory as a message for each board user the recipients name, which
// PTK then tosses.  Its exit status tells the mail server what happened.
#include <cstdio>

#include "common/command_line.h"
#include "common/start_up.h"
#include "platform/process.h"
#include "receive/delivery.h"
#include "receive/options.h"

int main(int argc, char** argv) {
  // A write past the file-size limit fails, and is then reported, rather
  // than end the delivery half done.  Without that a delivery is not safe:
  // the mail waits.
  if (const dos::Status s = dos::survive_failed_writes(); !s) {
    std::fprintf(stderr, "ptk-receive: %s\n", cli::set_up_failure(cli::SetUp::writes, s).c_str());
    return receive::kTryLater;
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
      return receive::kBadUsage;
    case receive::Options::Action::deliver:
      break;
  }
  const receive::Outcome outcome = receive::deliver(o);
  for (const std::string& note : outcome.notes) std::fprintf(stderr, "ptk-receive: %s\n", note.c_str());
  if (!outcome.failure.empty()) std::fprintf(stderr, "ptk-receive: %s\n", outcome.failure.c_str());
  return outcome.status;
}
