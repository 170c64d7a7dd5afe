// PTK: tosses Internet mail, arrived as FidoNet netmail, into the WWIV
// board's INTERNET.DAT for the users it is addressed to.
#include "platform/dos_stdout.h"
#include "ptk/run.h"

int main(int argc, char** argv) {
  static ptk::Run r;  // the run's state lives for the whole run, as on DOS
  const int status = ptk::run(r, argc, argv);
  dos::out_flush();
  return status;
}
