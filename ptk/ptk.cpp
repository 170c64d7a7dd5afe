// SPDX-License-Identifier: Apache-2.0
// PTK: tosses Internet mail, arrived as FidoNet netmail, into the WWIV
// board's INTERNET.DAT for the users it is addressed to.
#include <csignal>
#include <cstdio>

#include "platform/dos_stdout.h"
#include "platform/sequential_reader.h"
#include "ptk/run.h"

int main(int argc, char** argv) {
  // A full disk or a file-size limit must fail the write, which is then
  // undone, rather than kill the run in the middle of a record; and a log
  // reader that goes away must not stop the delivery.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  // USER.LST is read through a mapping, which a list shortened by another
  // program must not turn into a crash; without the guard it is read in
  // blocks.
  (void)dos::guard_mappings();
  if (!dos::flush_at_exit()) std::perror("PTK: atexit");

  int status = ptk::run(argc, argv);
  dos::out_flush();
  if (dos::out_failed()) status = 1;  // the run's messages did not all arrive
  return status;
}
