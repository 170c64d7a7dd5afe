// PTK: tosses Internet mail, arrived as FidoNet netmail, into the WWIV
// board's INTERNET.DAT for the users it is addressed to.
#include <csignal>

#include "platform/dos_stdout.h"
#include "ptk/run.h"

int main(int argc, char** argv) {
  // A full disk or a file-size limit must fail the write, which is then
  // undone, rather than kill the run in the middle of a record; and a log
  // reader that goes away must not stop the delivery.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);

  static ptk::Run r;  // the run's state lives for the whole run
  int status = ptk::run(r, argc, argv);
  dos::out_flush();
  if (dos::out_failed()) status = 1;  // the run's messages did not all arrive
  return status;
}
