// SPDX-License-Identifier: Apache-2.0
// The board's network packets and NETWORKS.DAT as the tests make them, from the layout the
// board's network documentation gives: a 24-byte header of little-endian
// words and longs (tosys, touser, fromsys, fromuser, main_type, minor_type,
// list_len, daten, length, method), list_len node numbers, the text.  Mail
// to an address (main_type 7) has the text
//   TO-ADDRESS NUL TITLE NUL SENDER-LINE CR LF DATE-LINE CR LF BODY.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace send_test {

struct PacketSpec {
  std::uint16_t tosys = 32767, touser = 0, fromsys = 1, fromuser = 2;
  std::uint16_t main_type = 7, minor_type = 0;
  std::vector<std::uint16_t> nodes;
  std::uint32_t daten = 1735000000;  // Tue, 24 Dec 2024 00:26:40 +0000
  std::string text;
  std::uint16_t method = 0;
};

inline void put16(std::string& s, std::uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}
inline void put32(std::string& s, std::uint32_t v) {
  put16(s, static_cast<std::uint16_t>(v & 0xFFFF));
  put16(s, static_cast<std::uint16_t>(v >> 16));
}

inline std::string packet(const PacketSpec& p) {
  std::string s;
  put16(s, p.tosys);
  put16(s, p.touser);
  put16(s, p.fromsys);
  put16(s, p.fromuser);
  put16(s, p.main_type);
  put16(s, p.minor_type);
  put16(s, static_cast<std::uint16_t>(p.nodes.size()));
  put32(s, p.daten);
  put32(s, static_cast<std::uint32_t>(p.text.size()));
  put16(s, p.method);
  for (const std::uint16_t n : p.nodes) put16(s, n);
  return s + p.text;
}

// The text of mail to `to`, titled `title`, with `body` (lines ending in
// CR LF, as the board writes them) after the sender and date lines.
inline std::string email_text(const std::string& to, const std::string& title, const std::string& body,
                              const std::string& sender = "NIGHT OWL #2 @1") {
  return to + std::string(1, '\0') + title + std::string(1, '\0') + sender + "\r\n" + "Sun Sep  5 12:34:56 2004\r\n" +
         body;
}

// A mail packet from user `fromuser` of node 1.
inline std::string email(const std::string& to, const std::string& title, const std::string& body,
                         std::uint16_t fromuser = 2) {
  PacketSpec p;
  p.fromuser = fromuser;
  p.text = email_text(to, title, body);
  return packet(p);
}

// A NETWORKS.DAT record: type, name, directory, node.
inline std::string network_record(int type, const std::string& name, const std::string& dir, std::uint16_t node) {
  std::string r(100, '\0');
  r[0] = static_cast<char>(type);
  r.replace(1, name.size(), name);
  r.replace(17, dir.size(), dir);
  r[86] = static_cast<char>(node & 0xFF);
  r[87] = static_cast<char>(node >> 8);
  return r;
}

}  // namespace send_test
