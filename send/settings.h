// SPDX-License-Identifier: Apache-2.0
// What a run needs to know before it looks at a packet: the board's
// PTK.CFG, its mail domain and node, and the network directory.
#pragma once

#include <optional>
#include <string>

#include "common/outcome.h"
#include "common/ptk_cfg.h"
#include "send/claim.h"
#include "send/exit_status.h"
#include "send/options.h"
#include "send/packet_mail.h"

namespace send {

struct Settings {
  cfg::Config config;  // its directories' line ends cut
  Board board;
  std::string net_dir;  // DOS directory text, ending in a separator
  NodeFiles files;
};

// The settings `o` gives, in the board directory main has entered, or
// nothing with the problem in `report`.
std::optional<Settings> settings(const Options& o, outcome::Report& report);

// Whether `domain` is a host name a mail address may end in.
bool plausible_domain(const std::string& domain);

}  // namespace send
