// SPDX-License-Identifier: Apache-2.0
// ptk-receive: a mail server's delivery agent for a WWIV board.  It reads
// one Internet mail from standard input and writes it into the netmail
// directory as a message for each board user the recipients name, which
// PTK then tosses.  Its exit status tells the mail server what happened.
#include <gmime/gmime.h>

#include <cstdio>
#include <string>

#include "common/board_dir.h"
#include "common/command_line.h"
#include "common/outcome.h"
#include "common/start_up.h"
#include "platform/process.h"
#include "receive/delivery.h"
#include "receive/options.h"

int main(int argc, char** argv) {
  // A write past the file-size limit fails, and is then reported, rather
  // than end the delivery half done.  Without that a delivery is not safe:
  // the mail waits.
  if (const dos::Status s = dos::survive_failed_writes(); !s) {
    std::fprintf(stderr, "ptk-receive: %s\n", start_up::set_up_failure(start_up::SetUp::writes, s).c_str());
    return receive::kTryLater;
  }
  const receive::Options o = receive::read_options(argc, argv);
  if (o.asked.what != cli::Asked::What::run) return cli::answer(receive::kProgram, o.asked);
  // Every path of PTK.CFG is taken from the board directory.
  if (const std::string why = board_dir::enter(o.board); !why.empty()) {
    outcome::Report r;
    r.problem(receive::kTryLater, why);
    return outcome::tell(receive::kProgram.name, r);
  }
  g_mime_init();
  const int status = outcome::tell(receive::kProgram.name, receive::deliver(o));
  g_mime_shutdown();
  return status;
}
