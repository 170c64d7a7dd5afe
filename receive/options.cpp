// SPDX-License-Identifier: Apache-2.0
#include "receive/options.h"

#include <charconv>
#include <string_view>

#include "receive/exit_status.h"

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

const cli::Program kProgram = {.name = "ptk-receive",
                               .version = PTK_VERSION,
                               .usage = kUsageText,
                               .manners = cli::Manners::getopt,
                               .usage_status = kBadUsage};

namespace {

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

Options read_options(int argc, const char* const* argv) {
  Options o;
  const cli::Option options[] = {
      cli::board_option(o.board),
      cli::drive_option(),
      {"max-text", "BYTES",
       [&o](std::string_view value) -> std::string {
         std::size_t n = 0;
         const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
         if (ec != std::errc() || end != value.data() + value.size() || n < kLeastMaxText || n > kMostMaxText)
           return "--max-text takes a number of bytes from 1024 to 1000000, not " + std::string(value);
         o.max_text = n;
         return {};
       }},
      {"f", "SENDER", [&o](std::string_view value) { o.sender = std::string(value); return std::string(); }},
  };
  o.asked = cli::read(kProgram, options, argc, argv, [&o](std::string_view arg) {
    add_recipients(arg, o.recipients);
    return std::string();
  });
  if (o.asked.what == cli::Asked::What::run && o.recipients.empty()) o.asked = cli::refused(kProgram, "no RECIPIENT");
  return o;
}

}  // namespace receive
