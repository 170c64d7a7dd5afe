// SPDX-License-Identifier: Apache-2.0
// PTK: tosses Internet mail, arrived as FidoNet netmail, into the WWIV
// board's INTERNET.DAT for the users it is addressed to.
#include "common/command_line.h"
#include "common/ptk_cfg.h"
#include "common/start_up.h"
#include "platform/dos_stdout.h"
#include "platform/process.h"
#include "ptk/check.h"
#include "ptk/accept_config.h"
#include "ptk/options.h"
#include "ptk/report.h"
#include "ptk/run.h"

namespace {

int toss(const ptk::Options& o) {
  if (o.debug != 0) dos::out_printf("\n\rDebugging information activated.  Level %d\n\r", o.debug);
  dos::Result<cfg::Config> c = cfg::load_config();
  if (!c && dos::absent(c.status())) {
    dos::out_printf("\n\rYou must have PTK.CFG in the current directory.\n\n\r");
    ptk::report_reason("PTK.CFG", c.status());
    return 1;
  }
  if (!c) {
    // There, but not to be read: the sysop must hear why, not that it is missing.
    dos::out_printf("\n\n\r PTK.CFG could not be read: %s!\a\n\r", c.status().reason().c_str());
    return 1;
  }
  if (o.check) return ptk::check(*c, o.text);
  if (!ptk::accept_config(*c)) return 1;
  return ptk::run(*c, o.debug, o.text);
}

}  // namespace

int main(int argc, char** argv) {
  const ptk::Options o = ptk::read_options(argc, argv);
  if (o.asked.what != cli::Asked::What::run) return cli::answer(ptk::kProgram, o.asked);

  // A full disk or a file-size limit must fail the write, which is then
  // undone, rather than kill the run in the middle of a record; and a log
  // reader that goes away must not stop the delivery.  Without that no run.
  if (const dos::Status s = dos::survive_failed_writes(); !s) {
    dos::out_printf("\n\r%s.\n\r", start_up::set_up_failure(start_up::SetUp::writes, s).c_str());
    dos::out_flush();
    return 1;
  }
  // USER.LST is read through a mapping, which a list shortened by another
  // program must not turn into a crash; without the guard it is read in
  // blocks.  A message is read under a lease, whose break (a writer opening
  // it) must be noted, not end the run; without the guard no lease is
  // taken.  Either way round the run is safe, and the sysop is told.
  for (const std::string& warning : start_up::set_up_warnings({
           {start_up::SetUp::mappings, dos::guard_mappings()},
           {start_up::SetUp::leases, dos::guard_leases()},
           {start_up::SetUp::exit_flush, dos::flush_at_exit()},
       }))
    ptk::report("\n\r%s.\n\r", warning.c_str());

  int status = toss(o);
  if (ptk::reported()) status = status == 0 ? 1 : status;
  dos::out_flush();
  if (dos::out_failed()) status = 1;  // the run's messages did not all arrive
  return status;
}
