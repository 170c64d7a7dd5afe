// SPDX-License-Identifier: Apache-2.0
// ptk-send: the board's users answer Internet mail.  It takes the packets
// the board's network software wrote for the Internet gateway node, hands
// each mail to the machine's mail server through its sendmail, and tells a
// user by netmail of a mail that could not be sent.
#include <gmime/gmime.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/board_dir.h"
#include "common/command_line.h"
#include "common/outcome.h"
#include "common/start_up.h"
#include "platform/dos_file.h"
#include "platform/process.h"
#include "send/run.h"

int main(int argc, char** argv) {
  // A write past a limit, or to a mail server that stopped reading, fails
  // and is reported rather than end the run half done.
  if (const dos::Status s = dos::survive_failed_writes(); !s) {
    std::fprintf(stderr, "ptk-send: %s\n", start_up::set_up_failure(start_up::SetUp::writes, s).c_str());
    return send::kIoError;
  }
  const send::Options o = send::read_options(argc, argv);
  if (o.asked.what != cli::Asked::What::run) return cli::answer(send::kProgram, o.asked);
  // The outbound file is read under a lease, whose break (the network
  // software opening it to write) must be noted, not end the run.  Without
  // that the run goes on as on a file system without leases, and says so.
  const std::vector<std::string> warnings = start_up::set_up_warnings({{start_up::SetUp::leases, dos::guard_leases()}});
  for (const std::string& w : warnings) std::fprintf(stderr, "ptk-send: %s\n", w.c_str());
  // Every path of PTK.CFG is taken from the board directory.
  if (const std::string why = board_dir::enter(o.board); !why.empty()) {
    outcome::Report r;
    r.problem(send::kConfig, why);
    return outcome::tell(send::kProgram.name, r, send::kIoError);
  }
  g_mime_init();
  outcome::Report report = send::run(o);
  // A warning is a problem told: it shows in the exit status too.
  if (report.status == send::kDone && !warnings.empty()) report.status = send::kIoError;
  // So do lines that could not all be written (a full log): what the run
  // did is not all told.
  const int status = outcome::tell(send::kProgram.name, report, send::kIoError);
  g_mime_shutdown();
  return status;
}
