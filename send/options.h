// SPDX-License-Identifier: Apache-2.0
// The command line of ptk-send:
//   ptk-send [--board DIR] [--drive X=DIR]... [--net DIR] [--node N] [--board-node N]
//            [--domain NAME] [--zone ZONE] [--sendmail PROGRAM] [--sendmail-timeout SECONDS]
//            [--check]
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/command_line.h"

namespace send {

extern const char kUsageText[];

constexpr std::uint16_t kGatewayNode = 32767;
constexpr char kSendmail[] = "/usr/sbin/sendmail";
constexpr char kMailname[] = "/etc/mailname";
constexpr long kSendmailTimeout = 300;  // seconds a sendmail may take for one mail

struct Options {
  cli::Asked asked;  // to run, or --help, --version, or the refusal
  enum class Action { send, check } action = Action::send;
  std::string board;                          // where PTK.CFG is; empty: the current directory
  std::string net;                            // the network directory; empty: from NETWORKS.DAT
  std::uint16_t node = kGatewayNode;          // the gateway node whose outbound file is read
  std::optional<std::uint16_t> board_node;    // this board's node; else from NETWORKS.DAT
  std::string domain;                         // the mail domain; empty: the first line of /etc/mailname
  std::string zone;                           // the board's time zone; empty: the host's local zone
  std::string sendmail = kSendmail;
  long sendmail_timeout = kSendmailTimeout;   // seconds
};

// ptk-send as its command line names it.
extern const cli::Program kProgram;

// Reads the arguments in getopt_long's manners (common/command_line.h);
// --drive mappings are made as they are read.
Options read_options(int argc, const char* const* argv);

}  // namespace send
