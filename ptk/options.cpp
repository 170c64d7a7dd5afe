// SPDX-License-Identifier: Apache-2.0
#include "ptk/options.h"

#include <string_view>

#include "common/command_line.h"
#include "platform/dos_path.h"
#include "platform/text_mode.h"

namespace ptk {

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

std::int16_t debug_level(const char* arg) {
  if (arg == nullptr || arg[0] == '\0' || arg[1] == '\0') return 0;
  if (dos::to_upper(arg[1]) != 'D') return 0;
  const auto level = static_cast<std::int16_t>(static_cast<unsigned char>(arg[2]) - '0');
  return level <= 0 ? 1 : level;
}

namespace {

Options refuse(const std::string& why, const std::string& unknown = {}) {
  Options o;
  o.action = Options::Action::refuse;
  o.unknown = unknown;
  o.refusal = "ptk: " + why + " (ptk --help lists the options)\n";
  return o;
}

}  // namespace

Options read_options(int argc, const char* const* argv) {
  Options o;
  const char* board_switch = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--help" || a == "/?" || a == "-?") {
      o.action = Options::Action::help;
      return o;
    }
    if (a == "--version") {
      o.action = Options::Action::version;
      return o;
    }
    if (a == "--check") {
      o.action = Options::Action::check;
      continue;
    }
    if (cli::is_option(a, "--drive")) {
      std::string_view value;
      if (!cli::value_of(a, "--drive", i, argc, argv, value)) return refuse("--drive takes X=DIR");
      char letter;
      std::string dir;
      if (!cli::drive_mapping(value, letter, dir)) return refuse("--drive takes X=DIR, not " + std::string(value));
      dos::map_drive(letter, dir);
      continue;
    }
    if (cli::is_option(a, "--text")) {
      std::string_view value;
      if (!cli::value_of(a, "--text", i, argc, argv, value)) return refuse("--text takes gateway or fido");
      if (value == "gateway")
        o.text = TextMode::gateway;
      else if (value == "fido")
        o.text = TextMode::fido;
      else
        return refuse("--text takes gateway or fido, not " + std::string(value));
      continue;
    }
    if (a.starts_with("--")) return refuse("unknown option", std::string(a));
    if (board_switch == nullptr) board_switch = argv[i];
  }
  o.debug = debug_level(board_switch);
  return o;
}

}  // namespace ptk
