// SPDX-License-Identifier: Apache-2.0
#include "receive/options.h"

#include <getopt.h>

#include <charconv>
#include <string_view>

#include "common/command_line.h"
#include "platform/dos_path.h"

namespace receive {

// Turns the argument vector into one Options value whose action tells the caller to deliver, show
// help or the version, or refuse. read_options walks the options with getopt_long and returns at
// once on help, version or a refusal; only then does it split what remains into recipients. refuse
// builds the message, with option_name supplying the spelling of the option at fault. Drive
// mappings are not in the result: they go to dos::map_drive as they are read, so they stay made
// even when a later argument is refused.
const char kUsageText[] =
    "Usage: ptk-receive [--board DIR] [--drive X=DIR]... [-f SENDER] [--max-text BYTES] RECIPIENT...\n"
    "\n"
    "Delivers one Internet mail, read from standard input, to each WWIV user a\n"
    "RECIPIENT names (alias, real name with dots or underscores for blanks, or\n"
    "user number, before the @), as a netmail message that PTK then tosses.\n"
    "Several recipients may be given as arguments or blank-separated in one.\n"
    "\n"
    "  --board DIR       the board directory, which holds PTK.CFG (default: here)\n"
    "  --drive X=DIR     drive X: of PTK.CFG's paths is host directory DIR\n"
    "                    (else the environment variable PTK_DRIVE_X)\n"
    "  -f SENDER         the envelope sender, for a mail without From:\n"
    "  --max-text BYTES  the longest text a message gets (default 32000)\n"
    "  --help            this text\n"
    "  --version         the version\n"
    "\n"
    "Exit status (sysexits): 0 delivered, 64 usage, 65 no mail, 67 no such user,\n"
    "75 try again later (the board or the machine is in trouble).\n";

namespace {

// Numbered from 256, above the character codes, so that no long option collides with 'f' or ':' in
// the switch and option_name can tell the two kinds apart.
enum LongOnly : int { kBoard = 256, kDrive, kMaxText, kHelp, kVersion };

// The all-null entry ends the table for getopt_long; option_name passes over it by its null name.
const option kLongOptions[] = {
    {"board", required_argument, nullptr, kBoard},     {"drive", required_argument, nullptr, kDrive},
    {"max-text", required_argument, nullptr, kMaxText}, {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},        {nullptr, 0, nullptr, 0},
};

// Starts from a fresh Options, so nothing read before the refusal reaches the caller.
Options refuse(const std::string& why) {
  Options o;
  o.action = Options::Action::refuse;
  o.refusal = "ptk-receive: " + why + " (ptk-receive --help lists the options)\n";
  return o;
}

// What an option that getopt_long refused is called on the command line.
std::string option_name(int code, const char* arg) {
  for (const option& l : kLongOptions)
    if (l.name != nullptr && l.val == code) return std::string("--") + l.name;
  if (code > 0 && code < 256) return std::string("-") + static_cast<char>(code);
  // An unknown long option leaves optopt 0, which matches neither case above, so the argument is
  // quoted as typed.
  return arg;
}

// The blank-separated addresses of one argument.
void add_recipients(std::string_view arg, std::vector<std::string>& to) {
  // " ann  bob" yields "ann" and "bob"; an empty or all-blank argument yields nothing.
  while (!arg.empty()) {
    const std::size_t start = arg.find_first_not_of(" \t");
    if (start == std::string_view::npos) return;
    arg.remove_prefix(start);
    const std::size_t end = arg.find_first_of(" \t");
    to.emplace_back(arg.substr(0, end));
    if (end == std::string_view::npos) return;
    arg.remove_prefix(end);
  }
}

}  // namespace

Options read_options(int argc, char** argv) {
  Options o;
  // Zero rather than 1 makes glibc also reset its hidden scan state, so a second call starts
  // afresh.
  optind = 0;  // a full start, as glibc reads it
  opterr = 0;  // the refusals are ours
  // The leading ':' makes a missing argument come back as ':' instead of '?', which keeps it apart
  // from an unknown option.
  for (int code; (code = getopt_long(argc, argv, ":f:", kLongOptions, nullptr)) != -1;) {
    // optarg is null for an option without an argument, and a string_view must not be built from
    // null.
    const std::string_view value = optarg != nullptr ? optarg : "";
    switch (code) {
      case kHelp:
        o.action = Options::Action::help;
        return o;
      case kVersion:
        o.action = Options::Action::version;
        return o;
      case kBoard:
        // An empty board means the current directory in Options, so an empty DIR is refused rather
        // than taken as that default.
        if (value.empty()) return refuse("--board takes DIR");
        o.board = std::string(value);
        break;
      case kDrive: {
        char letter;
        std::string dir;
        if (!cli::drive_mapping(value, letter, dir)) return refuse("--drive takes X=DIR, not " + std::string(value));
        dos::map_drive(letter, dir);
        break;
      }
      case kMaxText: {
        std::size_t n = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        // from_chars stops at the first character that is no digit, so "32000x" parses but fails
        // the test on end; a number too large for size_t fails by ec.
        if (ec != std::errc() || end != value.data() + value.size() || n < kLeastMaxText || n > kMostMaxText)
          return refuse("--max-text takes a number of bytes from 1024 to 1000000, not " + std::string(value));
        o.max_text = n;
        break;
      }
      case 'f':
        o.sender = std::string(value);
        break;
      case ':':
        return refuse(option_name(optopt, argv[optind - 1]) + (optopt == 'f'         ? " takes SENDER"
                                                               : optopt == kDrive    ? " takes X=DIR"
                                                               : optopt == kMaxText  ? " takes BYTES"
                                                                                     : " takes DIR"));
      default:
        return refuse("unknown option " + option_name(optopt, argv[optind - 1]));
    }
  }
  for (int i = optind; i < argc; ++i) add_recipients(argv[i], o.recipients);
  // Tested after the splitting, so that arguments of blanks alone are refused too and a delivery
  // has at least one recipient.
  if (o.recipients.empty()) return refuse("no RECIPIENT");
  return o;
}

}  // namespace receive
