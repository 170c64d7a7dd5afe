// SPDX-License-Identifier: Apache-2.0
#include "send/options.h"

#include <charconv>
#include <string_view>

#include "send/exit_status.h"

namespace send {

const char kUsageText[] =
    "Usage: ptk-send [--board DIR] [--drive X=DIR]... [--net DIR] [--node N]\n"
    "                [--board-node N] [--domain NAME] [--zone ZONE] [--sendmail PROGRAM]\n"
    "                [--sendmail-timeout SECONDS] [--check]\n"
    "\n"
    "Hands the Internet mail the board's users wrote (the packets in the gateway\n"
    "node's S<node>.NET) to the mail server, one mail a packet, and tells a user\n"
    "by netmail of a mail that could not be sent.\n"
    "\n"
    "  --board DIR         the board directory, which holds PTK.CFG (default: here)\n"
    "  --drive X=DIR       drive X: of the board's paths is host directory DIR\n"
    "                      (else the environment variable PTK_DRIVE_X)\n"
    "  --net DIR           the network directory (default: every network's in\n"
    "                      NETWORKS.DAT that holds S<node>.NET, else the data\n"
    "                      directory)\n"
    "  --node N            the gateway node (default 32767)\n"
    "  --board-node N      this board's node (default: from NETWORKS.DAT)\n"
    "  --domain NAME       the board's mail domain (default: /etc/mailname)\n"
    "  --zone ZONE         the time zone of the board's clock, as Europe/Berlin\n"
    "                      (default: the host's local zone)\n"
    "  --sendmail PROGRAM  the mail server's sendmail (default /usr/sbin/sendmail)\n"
    "  --sendmail-timeout SECONDS\n"
    "                      the longest a sendmail may take for one mail (300)\n"
    "  --check             show what a run would send now, and change nothing\n"
    "  --help              this text\n"
    "  --version           the version\n"
    "\n"
    "Exit status (sysexits): 0 all sent, 64 usage, 65 something kept or refused\n"
    "(see the lines on standard error), 74 I/O error, 75 try again later,\n"
    "78 configuration refused.\n";

const cli::Program kProgram = {.name = "ptk-send",
                               .version = PTK_VERSION,
                               .usage = kUsageText,
                               .manners = cli::Manners::getopt,
                               .usage_status = kBadUsage};

namespace {

// A node number, 1 to 65534.
bool node_number(std::string_view text, std::uint16_t& node) {
  unsigned n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // All of the text must be digits: "12x" stops early and is refused, as are "" and "-1". The
  // range is checked before narrowing, since 70000 would otherwise become 4464. The caller's node
  // is written only on success.
  if (ec != std::errc() || end != text.data() + text.size() || n < 1 || n > 65534) return false;
  node = static_cast<std::uint16_t>(n);
  return true;
}

constexpr char kNodeNumber[] = "a node number from 1 to 65534";
constexpr char kSeconds[] = "a number of seconds from 1 to 86400";

// An option whose value is a text that may not be empty, into `to`.
cli::Option text_option(std::string_view name, std::string_view takes, std::string& to) {
  return {name, takes, [name, takes, &to](std::string_view value) -> std::string {
            if (value.empty()) return "--" + std::string(name) + " takes " + std::string(takes);
            to = value;
            return {};
          }};
}

}  // namespace

Options read_options(int argc, const char* const* argv) {
  Options o;
  bool check = false;
  const cli::Option options[] = {
      cli::board_option(o.board),
      cli::drive_option(),
      text_option("net", "DIR", o.net),
      {"node", kNodeNumber,
       [&o](std::string_view value) -> std::string {
         if (!node_number(value, o.node)) return std::string("--node takes ") + kNodeNumber;
         return {};
       }},
      {"board-node", kNodeNumber,
       [&o](std::string_view value) -> std::string {
         std::uint16_t n = 0;
         if (!node_number(value, n)) return std::string("--board-node takes ") + kNodeNumber;
         o.board_node = n;
         return {};
       }},
      text_option("domain", "NAME", o.domain),
      text_option("sendmail", "PROGRAM", o.sendmail),
      text_option("zone", "ZONE", o.zone),
      {"sendmail-timeout", kSeconds,
       [&o](std::string_view value) -> std::string {
         long seconds = 0;
         const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
         if (ec != std::errc() || end != value.data() + value.size() || seconds < 1 || seconds > 86400)
           return std::string("--sendmail-timeout takes ") + kSeconds;
         o.sendmail_timeout = seconds;
         return {};
       }},
      {"check", {}, [&check](std::string_view) { check = true; return std::string(); }},
  };
  o.asked = cli::read(kProgram, options, argc, argv, [](std::string_view arg) {
    return "no arguments but options, not " + std::string(arg);
  });
  if (check) o.action = Options::Action::check;
  return o;
}

}  // namespace send
