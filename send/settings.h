// SPDX-License-Identifier: Apache-2.0
// What a run needs to know before it looks at a packet: the board's
// PTK.CFG, its mail domain, the time zone of its clock, and the network
// directories it looks in for the gateway's outbound file, each with this
// board's node in that network.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/outcome.h"
#include "common/ptk_cfg.h"
#include "platform/status.h"
#include "send/claim.h"
#include "send/exit_status.h"
#include "send/options.h"
#include "send/packet_mail.h"

namespace send {

// One network directory a run looks in.
struct NetDir {
  std::string network;                // its name in NETWORKS.DAT; empty for --net, or without the file
  std::string dir;                    // DOS directory text, ending in a separator
  std::optional<std::uint16_t> node;  // this board's node in that network, when known
  dos::Status usable;                 // why it cannot be used, or success
  NodeFiles files;

  // "FILENET\ (FILEnet, node 1)", for the lines that name it.
  std::string label() const;
};

struct Settings {
  cfg::Config config;  // its directories' line ends cut
  std::string domain;
  std::uint16_t gateway = kGatewayNode;
  std::string zone;  // empty: the host's local zone
  std::vector<NetDir> dirs;

  // Who the board is in network directory `d` (whose node is known).
  Board board_in(const NetDir& d) const { return {domain, d.node.value_or(0), gateway, zone}; }
};

// The settings `o` gives, in the board directory main has entered, or
// nothing with the problem in `report`.
std::optional<Settings> settings(const Options& o, outcome::Report& report);

// Whether `domain` is a host name a mail address may end in.
bool plausible_domain(const std::string& domain);

}  // namespace send
