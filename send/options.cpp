// SPDX-License-Identifier: Apache-2.0
#include "send/options.h"

#include <getopt.h>

#include <charconv>
#include <string_view>

#include "common/command_line.h"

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

namespace {

// getopt_long's codes for the long options, past every character.
enum LongOnly : int {
  kOptBoard = 256,
  kOptDrive,
  kOptNet,
  kOptNode,
  kOptBoardNode,
  kOptDomain,
  kOptSendmail,
  kOptZone,
  kOptSendmailTimeout,
  kOptCheck,
  kOptHelp,
  kOptVersion
};

const option kLongOptions[] = {
    {"board", required_argument, nullptr, kOptBoard},
    {"drive", required_argument, nullptr, kOptDrive},
    {"net", required_argument, nullptr, kOptNet},
    {"node", required_argument, nullptr, kOptNode},
    {"board-node", required_argument, nullptr, kOptBoardNode},
    {"domain", required_argument, nullptr, kOptDomain},
    {"sendmail", required_argument, nullptr, kOptSendmail},
    {"zone", required_argument, nullptr, kOptZone},
    {"sendmail-timeout", required_argument, nullptr, kOptSendmailTimeout},
    {"check", no_argument, nullptr, kOptCheck},
    {"help", no_argument, nullptr, kOptHelp},
    {"version", no_argument, nullptr, kOptVersion},
    {nullptr, 0, nullptr, 0},
};

// The option's name as the help text gives it: "--board-node".
std::string option_name(int code) {
  for (const option& l : kLongOptions)
    if (l.name != nullptr && l.val == code) return std::string("--") + l.name;
  return "?";
}

// What an option takes as its value, in the words of the help text.
std::string what_it_takes(int code) {
  switch (code) {
    case kOptDrive: return "X=DIR";
    case kOptNode:
    case kOptBoardNode: return "a node number from 1 to 65534";
    case kOptDomain: return "NAME";
    case kOptSendmail: return "PROGRAM";
    case kOptZone: return "ZONE";
    case kOptSendmailTimeout: return "a number of seconds from 1 to 86400";
    default: return "DIR";
  }
}

Options refuse(const std::string& why) {
  Options o;
  o.action = Options::Action::refuse;
  o.refusal = cli::refusal_line("ptk-send", why);
  return o;
}

// The refusal of an option given without the value it takes, or with one
// it cannot take: "--node takes a node number from 1 to 65534".
Options refuse_value(int code) { return refuse(option_name(code) + " takes " + what_it_takes(code)); }

// A node number, 1 to 65534.
bool node_number(std::string_view text, std::uint16_t& node) {
  unsigned n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size() || n < 1 || n > 65534) return false;
  node = static_cast<std::uint16_t>(n);
  return true;
}

}  // namespace

Options read_options(int argc, char** argv) {
  Options o;
  optind = 0;  // a full start, as glibc reads it
  opterr = 0;  // the refusals are ours
  bool check = false;
  for (int code; (code = getopt_long(argc, argv, ":", kLongOptions, nullptr)) != -1;) {
    const std::string_view value = optarg != nullptr ? optarg : "";
    std::uint16_t n = 0;
    switch (code) {
      case kOptHelp:
        o.action = Options::Action::help;
        return o;
      case kOptVersion:
        o.action = Options::Action::version;
        return o;
      case kOptCheck:
        check = true;
        break;
      case kOptBoard:
        if (value.empty()) return refuse_value(code);
        o.board = std::string(value);
        break;
      case kOptDrive:
        if (!cli::map_drive_option(value)) return refuse("--drive takes X=DIR, not " + std::string(value));
        break;
      case kOptNet:
        if (value.empty()) return refuse_value(code);
        o.net = std::string(value);
        break;
      case kOptNode:
      case kOptBoardNode:
        if (!node_number(value, n)) return refuse_value(code);
        (code == kOptNode ? o.node : o.board_node.emplace()) = n;
        break;
      case kOptDomain:
        if (value.empty()) return refuse_value(code);
        o.domain = std::string(value);
        break;
      case kOptSendmail:
        if (value.empty()) return refuse_value(code);
        o.sendmail = std::string(value);
        break;
      case kOptZone:
        if (value.empty()) return refuse_value(code);
        o.zone = std::string(value);
        break;
      case kOptSendmailTimeout: {
        long seconds = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
        if (ec != std::errc() || end != value.data() + value.size() || seconds < 1 || seconds > 86400)
          return refuse_value(code);
        o.sendmail_timeout = seconds;
        break;
      }
      case ':':
        return refuse_value(optopt);
      default:
        return refuse("unknown option " + (optopt > 0 && optopt < kOptBoard ? std::string("-") + static_cast<char>(optopt)
                                                                             : std::string(argv[optind - 1])));
    }
  }
  if (optind < argc) return refuse("no arguments but options, not " + std::string(argv[optind]));
  if (check) o.action = Options::Action::check;
  return o;
}

}  // namespace send
