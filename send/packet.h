// SPDX-License-Identifier: Apache-2.0
// The board's network packets, as its network software writes them into a
// node's outbound file S<node>.NET: packets end to end, each a 24-byte
// header (words and longs low byte first), list_len node numbers of two
// bytes, then `length` bytes of text.
//
//   offset  size  field
//        0     2  tosys       the node the packet goes to
//        2     2  touser      the user there (0 for mail to an address)
//        4     2  fromsys     the node that wrote it
//        6     2  fromuser    the user who wrote it
//        8     2  main_type   7: mail to an address; 65535: processed
//       10     2  minor_type
//       12     2  list_len    node numbers after the header
//       14     4  daten       when it was written, Unix seconds
//       18     4  length      bytes of text after the node list
//       22     2  method      0: plain
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace send {

constexpr std::size_t kTosysOffset = 0, kTouserOffset = 2, kFromsysOffset = 4, kFromuserOffset = 6;
constexpr std::size_t kMainTypeOffset = 8, kMinorTypeOffset = 10, kListLenOffset = 12;
constexpr std::size_t kDatenOffset = 14, kLengthOffset = 18, kMethodOffset = 22;
constexpr std::size_t kHeaderSize = 24;
static_assert(kMethodOffset + 2 == kHeaderSize, "a packet header is 24 bytes");

constexpr std::uint16_t kEmailByAddress = 7;
constexpr std::uint16_t kProcessed = 65535;

// A file that begins with these four bytes is compressed, which this
// program does not read.
constexpr std::string_view kCompressedMagic = "\xFE\xFF\xFE\xFF";

struct net_header_rec {
  std::uint16_t tosys = 0, touser = 0, fromsys = 0, fromuser = 0;
  std::uint16_t main_type = 0, minor_type = 0, list_len = 0;
  std::uint32_t daten = 0, length = 0;
  std::uint16_t method = 0;
};

// Decodes the 24 bytes at `bytes`.
net_header_rec decode_header(const unsigned char* bytes);

// One packet of a file: where it begins, its size in all, its header and
// its text.
struct Packet {
  std::size_t offset = 0, size = 0;
  net_header_rec header;
  std::string_view text;
};

// A file read through: its whole packets in order, and where the first one
// cut short begins (the file's size when none is).
struct Scan {
  bool compressed = false;  // it begins with kCompressedMagic; no packet is read
  std::vector<Packet> packets;
  std::size_t cut_at = 0;
};

// Reads `file` packet by packet; the views point into it.
Scan scan(std::string_view file);

}  // namespace send
