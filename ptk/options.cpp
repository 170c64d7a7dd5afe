// SPDX-License-Identifier: Apache-2.0
#include "ptk/options.h"

#include <getopt.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "common/command_line.h"
#include "platform/dos_path.h"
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

namespace {

// When `unknown` is not empty, main reports that option and does not print the refusal text.
Options refuse(const std::string& why, const std::string& unknown = {}) {
  Options o;
  o.action = Options::Action::refuse;
  o.unknown = unknown;
  o.refusal = "ptk: " + why + " (ptk --help lists the options)\n";
  return o;
}

// The long options, as getopt_long reads them.
enum Long : int { kCheck = 256, kDrive, kText, kHelp, kVersion };
// The values start at 256, clear of the characters '?' and ':' that getopt_long returns for
// errors. The null entry ends both its search and the loop in named.
const option kLong[] = {
    {"check", no_argument, nullptr, kCheck},     {"drive", required_argument, nullptr, kDrive},
    {"text", required_argument, nullptr, kText}, {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion}, {nullptr, 0, nullptr, 0},
};

// The long option `arg` ("--name" or "--name=value") names by its whole
// name, or null.  getopt_long takes an abbreviation too ("--vers"), which
// PTK has never taken: that is an unknown option here.
const option* named(std::string_view arg) {
  // Only the first '=' ends the name, so "--drive=C=/x" has the name "drive" and the value "C=/x".
  // An option without a value must match the argument's full length, which rules out "--check=1".
  const std::size_t equals = arg.find('=');
  const std::string_view name = arg.substr(2, equals == std::string_view::npos ? arg.npos : equals - 2);
  for (const option* o = kLong; o->name != nullptr; ++o)
    if (name == o->name && (o->has_arg != no_argument || name.size() + 2 == arg.size())) return o;
  return nullptr;
}

// What getopt_long is given: the long options in order, each with a value
// given apart, and "-?" or "/?" as --help in its place.  The board's switch
// is taken out first, as the board's tosser reads it; "--" ends the list.
struct Prepared {
  // The pointers are borrowed from argv, or point at prepare's static help string; the list ends
  // in a null.
  std::vector<char*> args;
  const char* board_switch = nullptr;
  bool ends_at_dashes = false;  // "--" came, and ends the list
};

Prepared prepare(int argc, const char* const* argv) {
  // Static, because the list returned still points at it.
  static char help[] = "--help";
  Prepared p;
  p.args.push_back(const_cast<char*>(argv[0]));
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    // Tested ahead of the board's switch, which would otherwise swallow "-?" and "/?".
    if (a == "/?" || a == "-?") {
      p.args.push_back(help);
    } else if (a == "--") {
      p.args.push_back(const_cast<char*>(argv[i]));
      p.ends_at_dashes = true;
      break;
    } else if (a.starts_with("--")) {
      p.args.push_back(const_cast<char*>(argv[i]));
      const option* o = named(a);
      // The next argument is taken along unread, so a value is not mistaken for the board's
      // switch. With none left, getopt_long reports the missing value.
      if (o != nullptr && o->has_arg == required_argument && a.size() == std::strlen(o->name) + 2 && i + 1 < argc)
        p.args.push_back(const_cast<char*>(argv[++i]));
    } else if (p.board_switch == nullptr) {
      // Only the first such argument counts; later ones are passed over.
      p.board_switch = argv[i];
    }
  }
  p.args.push_back(nullptr);
  return p;
}

}  // namespace

Options read_options(int argc, const char* const* argv) {
  Options o;
  Prepared p = prepare(argc, argv);
  const int n = static_cast<int>(p.args.size()) - 1;
  opterr = 0;  // the refusals are ours
  optind = 0;  // a fresh reading of a fresh list
  for (;;) {
    // While optind is 0 getopt_long has yet to start, and it will start at element 1. The index is
    // saved beforehand because the call moves optind on.
    const int at = optind == 0 ? 1 : optind;
    // In the option string, '+' stops the permuting of arguments and ':' has a missing value
    // returned as ':' instead of '?'.
    const int got = ::getopt_long(n, p.args.data(), "+:", kLong, nullptr);
    if (got == -1) break;
    const std::string arg = p.args[at];
    const option* known = named(arg);
    // Catches abbreviations that getopt_long itself accepted, and ensures `known` is not null
    // below.
    if (known == nullptr || got == '?') return refuse("unknown option", arg);
    if (got == ':') {
      // A value that is missing at the end of the line.
      return refuse(known->val == kDrive ? "--drive takes X=DIR" : "--text takes gateway or fido");
    }
    const std::string_view value = optarg != nullptr ? optarg : "";
    switch (known->val) {
      case kHelp:
        o.action = Options::Action::help;
        return o;
      case kVersion:
        o.action = Options::Action::version;
        return o;
      case kCheck:
        o.action = Options::Action::check;
        break;
      case kDrive: {
        char letter;
        std::string dir;
        if (!cli::drive_mapping(value, letter, dir)) return refuse("--drive takes X=DIR, not " + std::string(value));
        dos::map_drive(letter, dir);
        break;
      }
      case kText:
        if (value == "gateway")
          o.text = TextMode::gateway;
        else if (value == "fido")
          o.text = TextMode::fido;
        else
          return refuse("--text takes gateway or fido, not " + std::string(value));
        break;
    }
  }
  // Comes after the loop, so in "--help --" the help still wins.
  if (p.ends_at_dashes) return refuse("unknown option", "--");
  o.debug = debug_level(p.board_switch);
  return o;
}

}  // namespace ptk
