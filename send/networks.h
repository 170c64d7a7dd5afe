// SPDX-License-Identifier: Apache-2.0
// The board's networks, as NETWORKS.DAT in its data directory lists them:
// records of 100 bytes,
//
//   offset  size  field
//        0     1  type     0 WWIVnet, 1 FidoNet, 2 Internet
//        1    16  name     ended by a NUL
//       17    69  dir      the network's directory, ended by a NUL
//       86     2  sysnum   this board's node in it, low byte first
//       88    12  (padding)
//
// A board without the file has one network, whose directory is the data
// directory itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/ptk_cfg.h"
#include "platform/status.h"

namespace send {

constexpr std::size_t kNetTypeOffset = 0, kNetNameOffset = 1, kNetNameLen = 16;
constexpr std::size_t kNetDirOffset = 17, kNetDirLen = 69, kNetSysnumOffset = 86;
constexpr std::size_t kNetRecordSize = 100;
static_assert(kNetNameOffset + kNetNameLen == kNetDirOffset && kNetDirOffset + kNetDirLen == kNetSysnumOffset &&
                  kNetSysnumOffset + 2 + 12 == kNetRecordSize,
              "a NETWORKS.DAT record is 100 bytes");

struct Network {
  std::uint8_t type = 0;
  std::string name, dir;
  std::uint16_t sysnum = 0;
};

// Decodes one record.
Network decode_network(const unsigned char* bytes);

// Every whole record of `file` (the bytes of NETWORKS.DAT), in order.  Any
// of them may be the one the gateway's packets go out through: WWIV's own
// Internet network is FILEnet, of type WWIVnet, and a board names its
// networks as it likes.
std::vector<Network> decode_networks(std::string_view file);

// NETWORKS.DAT of the board whose PTK.CFG is `c` (its directories' line
// ends cut): its bytes, or nothing when there is no such file.
dos::Result<std::optional<std::string>> read_networks(const cfg::Config& c);

}  // namespace send
