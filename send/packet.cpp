// SPDX-License-Identifier: Apache-2.0
#include "send/packet.h"

namespace send {
namespace {

// Cuts an outbound file's bytes into packets whose text stays a view into the file. scan decodes a
// header, adds the node list and text lengths to find where the next packet begins, and stops at
// the first packet that does not fit. Numbers are put together byte by byte, so the host's byte
// order and alignment do not matter.
std::uint16_t word(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t dword(const unsigned char* p) {
  return static_cast<std::uint32_t>(word(p)) | (static_cast<std::uint32_t>(word(p + 2)) << 16);
}

}  // namespace

net_header_rec decode_header(const unsigned char* b) {
  net_header_rec h;
  h.tosys = word(b + kTosysOffset);
  h.touser = word(b + kTouserOffset);
  h.fromsys = word(b + kFromsysOffset);
  h.fromuser = word(b + kFromuserOffset);
  h.main_type = word(b + kMainTypeOffset);
  h.minor_type = word(b + kMinorTypeOffset);
  h.list_len = word(b + kListLenOffset);
  h.daten = dword(b + kDatenOffset);
  h.length = dword(b + kLengthOffset);
  h.method = word(b + kMethodOffset);
  return h;
}

Scan scan(std::string_view file) {
  Scan s;
  if (file.starts_with(kCompressedMagic)) {
    s.compressed = true;
    return s;
  }
  std::size_t at = 0;
  while (at < file.size()) {
    const std::size_t left = file.size() - at;
    if (left < kHeaderSize) break;
    Packet p;
    p.offset = at;
    p.header = decode_header(reinterpret_cast<const unsigned char*>(file.data() + at));
    // Summed in 64 bits, so a huge length cannot wrap to a small size. With list_len 2 and length
    // 10 the packet takes 24 + 4 + 10 = 38 bytes.
    const std::uint64_t list = 2ull * p.header.list_len;
    const std::uint64_t size = kHeaderSize + list + p.header.length;
    if (size > left) break;
    p.size = static_cast<std::size_t>(size);
    p.text = file.substr(at + kHeaderSize + static_cast<std::size_t>(list), p.header.length);
    s.packets.push_back(p);
    at += p.size;
  }
  s.cut_at = at;
  return s;
}

}  // namespace send
