// SPDX-License-Identifier: Apache-2.0
#include "send/networks.h"

#include <cstring>

#include "common/path_text.h"
#include "platform/dos_file.h"
#include "send/whole_file.h"

namespace send {
namespace {

// Fetches the board's NETWORKS.DAT and picks from its bytes the network that carries Internet
// mail. gateway_network steps through the bytes that read_networks returns and has decode_network
// take each record apart. Text fields end at a NUL or at their full size, so one without a NUL
// does not run into the next.
std::string field(const unsigned char* p, std::size_t size) {
  const char* s = reinterpret_cast<const char*>(p);
  return std::string(s, strnlen(s, size));
}

}  // namespace

Network decode_network(const unsigned char* b) {
  Network n;
  n.type = b[kNetTypeOffset];
  n.name = field(b + kNetNameOffset, kNetNameLen);
  n.dir = field(b + kNetDirOffset, kNetDirLen);
  n.sysnum = static_cast<std::uint16_t>(b[kNetSysnumOffset] | (b[kNetSysnumOffset + 1] << 8));
  return n;
}

std::vector<Network> decode_networks(std::string_view file) {
  std::vector<Network> all;
  for (std::size_t at = 0; at + kNetRecordSize <= file.size(); at += kNetRecordSize)
    all.push_back(decode_network(reinterpret_cast<const unsigned char*>(file.data() + at)));
  return all;
}

dos::Result<std::optional<std::string>> read_networks(const cfg::Config& c) {
  char path[cfg::kValueSize];
  cfg::form_path(path, sizeof path, c.data_dir, "NETWORKS.DAT");
  dos::Result<dos::File> f = dos::open_read(path, dos::Mode::binary);
  if (!f) {
    // A missing file is a success that holds nothing, which callers can tell from a failed read.
    if (dos::absent(f.status())) return std::optional<std::string>();
    return f.status();
  }
  dos::Result<std::string> bytes = read_whole(*f);
  if (!bytes) return bytes.status();
  return std::optional<std::string>(std::move(*bytes));
}

}  // namespace send
