// SPDX-License-Identifier: Apache-2.0
// setup (installed as ptk-setup): edits PTK.CFG, the configuration of the
// PTK mail tosser, on the console.  Run it in the board directory that holds
// PTK.CFG.  --help (or /? or -?) and --version answer and do nothing else; an
// unknown option beginning with "--" is refused; other arguments are
// ignored.  Exit status 0 after a good save, 1 when something failed or PTK
// would refuse what was saved (the reason is on the screen or in the log),
// 2 for an unknown option.
#include <cstdio>
#include <optional>
#include <string>

#include "common/command_line.h"
#include "common/start_up.h"
#include "platform/delay.h"
#include "platform/dos_stdin.h"
#include "platform/dos_stdout.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "setup/setup.h"

namespace {

constexpr char kBanner[] =
    "\n\rInternet -> WWIV Electronic Mail conversion utility for v4.23 WWIV\n\r"
    "[SETUP]  by the PTK developers\n\r";

constexpr char kNotFound[] = "\n\rConfiguration file NOT found...Please Wait...\n\r\a";

constexpr int kBrightWhite = 15;

// PTK_SETUP_NAME, the name a person types, and PTK_SETUP_PAGE, the manual
// page, come from the build: installed on Linux the program is ptk-setup,
// in the Windows zip it is setup.exe.

constexpr char kUsage[] =
    "Usage: " PTK_SETUP_NAME " [--help | --version]\n"
    "       " PTK_SETUP_NAME " < answers > log\n"
    "Edits PTK.CFG, the configuration of the ptk mail tosser, in the current\n"
    "directory: run it in the board directory.  A form on the console shows each\n"
    "of the six values and takes a new one, and PTK.CFG is written anew (from\n"
    "the defaults when there is none).  Standard input may be a file of answers,\n"
    "one line per field.\n"
    "\n"
    "  --help, /?, -?  this text\n"
    "  --version       the version\n"
    "Other arguments are ignored.\n"
    "\n"
    "Exit status: 0 when PTK.CFG was written, 1 when something failed or PTK\n"
    "would refuse the values saved, 2 for an unknown option.  The manual page is\n"
    PTK_SETUP_PAGE ".\n";

constexpr cli::Program kProgram = {.name = PTK_SETUP_NAME, .version = PTK_VERSION, .usage = kUsage, .dos_help = true};

}  // namespace

int main(int argc, char** argv) {
  // Asked what it is, it answers and touches nothing: no banner, no form.
  if (const std::optional<int> answered = cli::answer(kProgram, argc, argv)) return *answered;

  // A log that goes away must not cost the save, nor a file-size limit
  // kill it half written: writes fail instead, and the save says why.
  // Without that no form.
  if (const dos::Status s = dos::survive_failed_writes(); !s) {
    setup::tell_failure(start_up::set_up_failure(start_up::SetUp::writes, s));
    return 1;
  }
  // A Ctrl-C in the middle of an answer leaves the terminal as it was; the
  // form goes on without that, and the sysop is told.
  bool failed = false;
  for (const std::string& warning : start_up::set_up_warnings({
           {start_up::SetUp::terminal, dos::restore_terminal_on_signals()},
           {start_up::SetUp::exit_flush, dos::flush_at_exit()},
       })) {
    setup::tell_failure(warning);
    failed = true;
  }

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
  const bool saved = setup::save_info().ok();
  if (!saved) failed = true;
  // The form takes any answer, as it always has; what PTK would refuse is
  // told after it, and the exit status says so.
  if (saved && !setup::check_saved()) failed = true;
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
