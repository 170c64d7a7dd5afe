// SPDX-License-Identifier: Apache-2.0
// setup: edits PTK.CFG, the configuration of the PTK mail tosser, on the
// console.  Run it in the board directory that holds PTK.CFG.  Arguments are
// ignored.  Exit status 0 after a good save, 1 when something failed (the
// reason is on the screen or in the log).
#include <csignal>
#include <cstdio>
#include <string>

#include "platform/delay.h"
#include "platform/dos_stdin.h"
#include "platform/dos_stdout.h"
#include "platform/screen.h"
#include "setup/setup.h"

namespace {

constexpr char kBanner[] =
    "\n\rInternet -> WWIV Electronic Mail conversion utility for v4.23 WWIV\n\r"
    "[SETUP]  by the PTK developers\n\r";

constexpr char kNotFound[] = "\n\rConfiguration file NOT found...Please Wait...\n\r\a";

constexpr int kBrightWhite = 15;

}  // namespace

int main() {
  // A log that goes away must not cost the save, nor a file-size limit
  // kill it half written: writes fail instead, and the save says why.
  if (std::signal(SIGPIPE, SIG_IGN) == SIG_ERR) std::perror("setup: SIGPIPE");
  if (std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR) std::perror("setup: SIGXFSZ");
  // A Ctrl-C in the middle of an answer leaves the terminal as it was.
  dos::restore_terminal_on_signals();
  if (!dos::flush_at_exit()) std::perror("setup: atexit");

  dos::out_write(kBanner, sizeof kBanner - 1);
  dos::delay_ms(500);

  const dos::Result<bool> found = setup::load_info();
  if (!found) {
    // Going on would replace a file we could not read with guesses.
    setup::tell_failure("PTK.CFG could not be read: " + found.status().reason());
    return 1;
  }
  if (!*found) {
    // Onto the screen, never into a redirected log.
    dos::text_colour(kBrightWhite);
    dos::direct_write(kNotFound);
    dos::delay_ms(1000);
    setup::load_defaults();
  }

  setup::change_info();
  bool failed = !setup::save_info();
  if (!dos::in_problem().empty()) {
    setup::tell_failure(dos::in_problem());
    failed = true;
  }
  dos::out_flush();
  if (dos::out_failed()) {
    std::fputs("setup: standard output could not be written\n", stderr);
    failed = true;
  }
  return failed ? 1 : 0;
}
