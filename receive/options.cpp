// SPDX-License-Identifier: Apache-2.0
#include "receive/options.h"

#include <charconv>
#include <string_view>

#include "common/command_line.h"
#include "platform/dos_path.h"

namespace receive {

const char kUsageText[] =
    "Usage: ptk-receive [--board DIR] [--drive X=DIR]... [-f SENDER] [--max-text BYTES] RECIPIENT\n"
    "\n"
    "Delivers one Internet mail, read from standard input, to the WWIV user\n"
    "RECIPIENT names (alias, real name with dots or underscores for blanks, or\n"
    "user number, before the @), as a netmail message that PTK then tosses.\n"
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
    "73 cannot create the message, 74 I/O error, 75 try again later, 78 PTK.CFG\n"
    "refused.\n";

namespace {

Options refuse(const std::string& why) {
  Options o;
  o.action = Options::Action::refuse;
  o.refusal = "ptk-receive: " + why + " (ptk-receive --help lists the options)\n";
  return o;
}

}  // namespace

Options read_options(int argc, const char* const* argv) {
  Options o;
  bool have_recipient = false;
  bool options_end = false;  // after "--", an argument that begins with '-' is the recipient
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    std::string_view value;
    if (!options_end && a == "--") {
      options_end = true;
      continue;
    }
    if (options_end) {
      if (have_recipient) return refuse("one recipient at a time");
      o.recipient = std::string(a);
      have_recipient = true;
      continue;
    }
    if (a == "--help") {
      o.action = Options::Action::help;
      return o;
    }
    if (a == "--version") {
      o.action = Options::Action::version;
      return o;
    }
    if (cli::is_option(a, "--board")) {
      if (!cli::value_of(a, "--board", i, argc, argv, value) || value.empty()) return refuse("--board takes DIR");
      o.board = std::string(value);
    } else if (cli::is_option(a, "--drive")) {
      char letter;
      std::string dir;
      if (!cli::value_of(a, "--drive", i, argc, argv, value)) return refuse("--drive takes X=DIR");
      if (!cli::drive_mapping(value, letter, dir)) return refuse("--drive takes X=DIR, not " + std::string(value));
      dos::map_drive(letter, dir);
    } else if (cli::is_option(a, "--max-text")) {
      std::size_t n = 0;
      if (!cli::value_of(a, "--max-text", i, argc, argv, value)) return refuse("--max-text takes BYTES");
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
      if (ec != std::errc() || end != value.data() + value.size() || n < kLeastMaxText || n > kMostMaxText)
        return refuse("--max-text takes a number of bytes from 1024 to 1000000, not " + std::string(value));
      o.max_text = n;
    } else if (a == "-f") {
      if (i + 1 == argc) return refuse("-f takes SENDER");
      o.sender = argv[++i];
    } else if (a.starts_with("-f")) {
      o.sender = std::string(a.substr(2));
    } else if (a.starts_with("-") && a.size() > 1) {
      return refuse("unknown option " + std::string(a));
    } else if (have_recipient) {
      return refuse("one recipient at a time");
    } else {
      o.recipient = std::string(a);
      have_recipient = true;
    }
  }
  if (!have_recipient || o.recipient.empty()) return refuse("no RECIPIENT");
  return o;
}

}  // namespace receive
