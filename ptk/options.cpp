// SPDX-License-Identifier: Apache-2.0
#include "ptk/options.h"

#include <string>
#include <string_view>

#include "platform/text_mode.h"

namespace ptk {

// Turns the command line into an Options value in two passes. prepare first takes out the board's
// switch and builds a list of long options with their values; read_options then runs getopt_long
// over that list, while named insists on whole option names. The first wrong option ends the
// reading with a refusal, and help or version ends it too, so what follows them is not judged.
// Drive mappings take effect during the reading and are not kept in Options.
const char kUsage[] =
    "Usage: ptk [--drive X=DIR]... [--text=gateway|fido] [/D[LEVEL]]\n"
    "       ptk --check [--drive X=DIR]... [--text=gateway|fido]\n"
    "Tosses Internet mail that reached the board as FidoNet netmail (1.MSG,\n"
    "2.MSG ... in the netmail directory) into the WWIV data directory's\n"
    "INTERNET.DAT, for the users it is addressed to, and deletes each message\n"
    "it delivered.  PTK.CFG, which setup (ptk-setup) writes, is read from the\n"
    "current directory.\n"
    "\n"
    "  /D, /D1, /D2      debugging: a dot per message number tried and each\n"
    "                    delivery; at level 2 every header and user record too\n"
    "  --drive X=DIR     drive X: of PTK.CFG's paths is host directory DIR\n"
    "                    (before the environment variable PTK_DRIVE_X)\n"
    "  --text=gateway    the messages are the Internet gateway's: the text from\n"
    "                    byte 218, every byte copied (the default)\n"
    "  --text=fido       the messages are a FidoNet tosser's: the text from\n"
    "                    byte 190, kludge and SEEN-BY lines dropped, a ^ACHRS\n"
    "                    character set put into code page 437\n"
    "  --check           tell what a run would do now, changing nothing\n"
    "  --help            this text\n"
    "  --version         the version\n"
    "\n"
    "Exit status: 0 when there was nothing to report, 1 when something was\n"
    "reported or the run failed, 2 for a wrong command line.\n"
    "See ptk(1).\n";

// The first character is not looked at, so /D and -d mean the same. The tests run from left to
// right so that nothing past the terminating NUL is read.
std::int16_t debug_level(const char* arg) {
  if (arg == nullptr || arg[0] == '\0' || arg[1] == '\0') return 0;
  if (dos::to_upper(arg[1]) != 'D') return 0;
  // "/D2" gives 2. In "/D" the third character is the NUL, which gives -48 and so level 1, as
  // "/D0" does.
  const auto level = static_cast<std::int16_t>(static_cast<unsigned char>(arg[2]) - '0');
  return level <= 0 ? 1 : level;
}

const cli::Program kProgram = {
    .name = "ptk", .version = PTK_VERSION, .usage = kUsage, .manners = cli::Manners::dos, .dos_help = true};

Options read_options(int argc, const char* const* argv) {
  Options o;
  const cli::Option options[] = {
      {"check", {}, [&o](std::string_view) { o.check = true; return std::string(); }},
      cli::drive_option(),
      {"text", "gateway or fido",
       [&o](std::string_view value) -> std::string {
         if (value == "gateway")
           o.text = TextMode::gateway;
         else if (value == "fido")
           o.text = TextMode::fido;
         else
           return "--text takes gateway or fido, not " + std::string(value);
         return {};
       }},
  };
  // The board's switch is the first argument that is no option, as the
  // board's tosser read it; the others are not looked at.
  const char* board_switch = nullptr;
  o.asked = cli::read(kProgram, options, argc, argv, [&](std::string_view arg) {
    if (board_switch == nullptr) board_switch = arg.data();
    return std::string();
  });
  o.debug = debug_level(board_switch);
  return o;
}

}  // namespace ptk
