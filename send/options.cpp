// SPDX-License-Identifier: Apache-2.0
#include "send/options.h"

#include <charconv>
#include <string_view>

#include "common/command_line.h"

namespace send {

const char kUsageText[] =
    "Usage: ptk-send [--board DIR] [--drive X=DIR]... [--net DIR] [--node N]\n"
    "                [--board-node N] [--domain NAME] [--sendmail PROGRAM] [--check]\n"
    "\n"
    "Hands the Internet mail the board's users wrote (the packets in the gateway\n"
    "node's S<node>.NET) to the mail server, one mail a packet, and tells a user\n"
    "by netmail of a mail that could not be sent.\n"
    "\n"
    "  --board DIR         the board directory, which holds PTK.CFG (default: here)\n"
    "  --drive X=DIR       drive X: of the board's paths is host directory DIR\n"
    "                      (else the environment variable PTK_DRIVE_X)\n"
    "  --net DIR           the network directory (default: the Internet network's\n"
    "                      in NETWORKS.DAT, else the data directory)\n"
    "  --node N            the gateway node (default 32767)\n"
    "  --board-node N      this board's node (default: from NETWORKS.DAT)\n"
    "  --domain NAME       the board's mail domain (default: /etc/mailname)\n"
    "  --sendmail PROGRAM  the mail server's sendmail (default /usr/sbin/sendmail)\n"
    "  --check             show what a run would send now, and change nothing\n"
    "  --help              this text\n"
    "  --version           the version\n"
    "\n"
    "Exit status (sysexits): 0 all sent, 64 usage, 65 something kept or refused\n"
    "(see the lines on standard error), 74 I/O error, 75 try again later,\n"
    "78 configuration refused.\n";

namespace {

Options refuse(const std::string& why) {
  Options o;
  o.action = Options::Action::refuse;
  o.refusal = cli::refusal_line("ptk-send", why);
  return o;
}

// A node number, 1 to 65534.
bool node_number(std::string_view text, std::uint16_t& node) {
  unsigned n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size() || n < 1 || n > 65534) return false;
  node = static_cast<std::uint16_t>(n);
  return true;
}

}  // namespace

Options read_options(int argc, const char* const* argv) {
  Options o;
  bool check = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    std::string_view value;
    if (a == "--help" || a == "--version") {
      o.action = a == "--help" ? Options::Action::help : Options::Action::version;
      return o;
    }
    if (a == "--check") {
      check = true;
    } else if (cli::is_option(a, "--board")) {
      if (!cli::value_of(a, "--board", i, argc, argv, value) || value.empty()) return refuse("--board takes DIR");
      o.board = std::string(value);
    } else if (cli::is_option(a, "--drive")) {
      if (!cli::value_of(a, "--drive", i, argc, argv, value)) return refuse("--drive takes X=DIR");
      if (!cli::map_drive_option(value)) return refuse("--drive takes X=DIR, not " + std::string(value));
    } else if (cli::is_option(a, "--net")) {
      if (!cli::value_of(a, "--net", i, argc, argv, value) || value.empty()) return refuse("--net takes DIR");
      o.net = std::string(value);
    } else if (cli::is_option(a, "--node") || cli::is_option(a, "--board-node")) {
      const std::string_view name = cli::is_option(a, "--node") ? "--node" : "--board-node";
      std::uint16_t n = 0;
      if (!cli::value_of(a, name, i, argc, argv, value) || !node_number(value, n))
        return refuse(std::string(name) + " takes a node number from 1 to 65534");
      if (name == "--node") {
        o.node = n;
      } else {
        o.board_node = n;
      }
    } else if (cli::is_option(a, "--domain")) {
      if (!cli::value_of(a, "--domain", i, argc, argv, value) || value.empty()) return refuse("--domain takes NAME");
      o.domain = std::string(value);
    } else if (cli::is_option(a, "--sendmail")) {
      if (!cli::value_of(a, "--sendmail", i, argc, argv, value) || value.empty())
        return refuse("--sendmail takes PROGRAM");
      o.sendmail = std::string(value);
    } else if (a.starts_with("-")) {
      return refuse("unknown option " + std::string(a));
    } else {
      return refuse("no arguments but options, not " + std::string(a));
    }
  }
  if (check) o.action = Options::Action::check;
  return o;
}

}  // namespace send
