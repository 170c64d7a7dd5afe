// SPDX-License-Identifier: Apache-2.0
// ptk-receive: a mail server's delivery agent for a WWIV board.  It reads
// one Internet mail from standard input and writes it into the netmail
// directory as a message for the board user the recipient names, which
// PTK then tosses.  Its exit status tells the mail server what happened.
#include <csignal>
#include <cstdio>

#include "common/command_line.h"
#include "receive/delivery.h"
#include "receive/options.h"

int main(int argc, char** argv) {
  // A full disk fails the write, which is then reported.
  std::signal(SIGXFSZ, SIG_IGN);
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
