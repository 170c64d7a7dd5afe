// SPDX-License-Identifier: Apache-2.0
#include "send/settings.h"

#include "common/board_dir.h"
#include "common/cfg_refusal.h"
#include "common/user_list_shape.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/file_identity.h"
#include "send/mail_time.h"
#include "send/networks.h"

namespace send {
namespace {

// The first line of /etc/mailname, or empty.
std::string mailname() {
  // A file that cannot be opened and one without a line both give an empty name, which settings()
  // then reports as no mail domain.
  dos::Result<dos::File> f = dos::open_read(kMailname, dos::Mode::text);
  if (!f) return {};
  // Room for the longest name plausible_domain accepts, 253 characters, with CR, LF and NUL: 256.
  char line[256] = {};
  if (!f->get_line(line, sizeof line)) return {};
  std::string name = line;
  while (!name.empty() && (name.back() == '\n' || name.back() == '\r' || name.back() == ' ')) name.pop_back();
  return name;
}

// Why the domain cannot be the board's, or empty when it can.
std::string domain_refusal(const std::string& domain, bool from_mailname) {
  const std::string how = std::string("give the board's own domain with --domain NAME (for ptk-send@.service in "
                                      "PTK_SEND_OPTIONS of the board's /etc/ptk/BOARD.conf), or put it in ") +
                          kMailname;
  if (domain.empty()) return "no mail domain: " + how;
  const std::string which = "the mail domain " + domain + (from_mailname ? std::string(" (from ") + kMailname + ")" : "");
  if (!plausible_domain(domain)) return which + " is no host name: " + how;
  // A host's short name ("vm"): a reply to an address there never comes back.
  if (domain.find('.') == std::string::npos)
    return which + " has no dot, so no answer could ever reach an address in it: " + how;
  return {};
}

// DOS directory text as a run uses it: "." for none, a separator at its end.
std::string directory_text(std::string dir) {
  if (dir.empty()) dir = ".";
  if (const char last = dir.back(); last != '\\' && last != '/' && last != ':') dir += '\\';
  return dir;
}

// Whether DOS directory texts `a` and `b` name the same directory.
bool same_directory(const std::string& a, const std::string& b) {
  const dos::Result<dos::Identity> x = dos::identity_of(a.c_str()), y = dos::identity_of(b.c_str());
  if (x && y) return x->device == y->device && x->number == y->number;
  return a == b;
}

NetDir net_dir(std::string network, const std::string& dir, std::optional<std::uint16_t> node, std::uint16_t gateway) {
  NetDir d;
  d.network = std::move(network);
  d.dir = directory_text(dir);
  d.node = node;
  d.usable = dos::usable_directory(d.dir.c_str());
  d.files = node_files(d.dir, gateway);
  return d;
}

// The network directories to look in, or nothing with the problem told.
std::optional<std::vector<NetDir>> directories(const Settings& s, const Options& o, outcome::Report& report) {
  const dos::Result<std::optional<std::string>> file = read_networks(s.config);
  if (!file) {
    report.problem(kIoError, "cannot read NETWORKS.DAT: " + file.status().reason());
    return std::nullopt;
  }
  const std::vector<Network> networks = *file ? decode_networks(**file) : std::vector<Network>();
  const auto node_of = [&](const Network& n) {
    return o.board_node ? o.board_node : n.sysnum != 0 ? std::optional<std::uint16_t>(n.sysnum) : std::nullopt;
  };
  std::vector<NetDir> dirs;
  if (!o.net.empty()) {
    NetDir d = net_dir({}, o.net, o.board_node, s.gateway);
    if (!d.usable) {
      report.problem(kConfig, "the network directory " + d.dir + " cannot be used: " + d.usable.reason());
      return std::nullopt;
    }
    for (const Network& n : networks) {
      if (d.node || !same_directory(directory_text(n.dir), d.dir)) continue;
      d.network = n.name;
      d.node = node_of(n);
    }
    if (!d.node) {
      report.problem(kConfig, "no node number of this board in the network directory " + d.dir +
                                  ": no network of NETWORKS.DAT with a node has it; give --board-node N");
      return std::nullopt;
    }
    dirs.push_back(std::move(d));
    return dirs;
  }
  for (const Network& n : networks) {
    NetDir d = net_dir(n.name, n.dir, node_of(n), s.gateway);
    bool seen = false;
    for (const NetDir& earlier : dirs) seen = seen || same_directory(earlier.dir, d.dir);
    if (!seen) dirs.push_back(std::move(d));
  }
  // Without NETWORKS.DAT the board has one network, in its data directory.
  if (networks.empty()) dirs.push_back(net_dir({}, s.config.data_dir, o.board_node, s.gateway));
  bool any_node = false;
  for (const NetDir& d : dirs) any_node = any_node || d.node.has_value();
  if (!any_node) {
    report.problem(kConfig, "no node number of this board: NETWORKS.DAT names none; give --board-node N");
    return std::nullopt;
  }
  return dirs;
}

}  // namespace

std::string NetDir::label() const {
  std::string what = network;
  if (!what.empty()) what += ", ";
  what += node ? "node " + std::to_string(*node) : "no node of this board";
  return dir + " (" + what + ")";
}

// Checks form only, with no lookup. A dot is not required, so "localhost" passes, while "a..b",
// ".a" and "a." do not.
bool plausible_domain(const std::string& domain) {
  if (domain.empty() || domain.size() > 253 || domain.front() == '.' || domain.back() == '.' ||
      domain.front() == '-')
    return false;
  for (const char c : domain)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'))
      return false;
  return domain.find("..") == std::string::npos;
}

std::optional<Settings> settings(const Options& o, outcome::Report& report) {
  Settings s;
  dos::Result<cfg::Config> c = cfg::load_config();
  if (!c) {
    report.problem(kConfig, "cannot read PTK.CFG in " + board_dir::here(o.board) + ": " + c.status().reason());
    return std::nullopt;
  }
  s.config = *c;
  if (const std::string why = cfg::refusal(s.config); !why.empty()) {
    report.problem(kConfig, "PTK.CFG in " + board_dir::here(o.board) + ": " + why);
    return std::nullopt;
  }
  // Read at the wrong length, a sender's record is another user's: the
  // mail would go out in that user's name, and the answers to them.
  if (const users::Shape shape = users::look_at_list(s.config); shape.misfit) {
    report.problem(kConfig, users::misfit_reason(shape) + ": nothing is sent until USER_REC_LEN in PTK.CFG is right");
    return std::nullopt;
  }

  s.domain = o.domain.empty() ? mailname() : o.domain;
  if (const std::string why = domain_refusal(s.domain, o.domain.empty()); !why.empty()) {
    report.problem(kConfig, why);
    return std::nullopt;
  }
  s.zone = o.zone;
  if (!known_zone(s.zone)) {
    report.problem(kConfig, "the board's time zone " + s.zone +
                                " is not one this machine knows: give a name of /usr/share/zoneinfo, such as "
                                "Europe/Berlin, or a TZ value such as CET-1CEST,M3.5.0,M10.5.0/3");
    return std::nullopt;
  }
  s.gateway = o.node;
  std::optional<std::vector<NetDir>> dirs = directories(s, o, report);
  if (!dirs) return std::nullopt;
  s.dirs = std::move(*dirs);
  return s;
}

}  // namespace send
