// SPDX-License-Identifier: Apache-2.0
#include "send/settings.h"

#include "common/board_here.h"
#include "common/cfg_refusal.h"
#include "common/record_length.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "send/networks.h"

namespace send {
namespace {

// The first line of /etc/mailname, or empty.
std::string mailname() {
  dos::Result<dos::File> f = dos::open_read(kMailname, dos::Mode::text);
  if (!f) return {};
  char line[256] = {};
  if (!f->get_line(line, sizeof line)) return {};
  std::string name = line;
  while (!name.empty() && (name.back() == '\n' || name.back() == '\r' || name.back() == ' ')) name.pop_back();
  return name;
}

}  // namespace

bool plausible_domain(const std::string& domain) {
  if (domain.empty() || domain.size() > 253 || domain.front() == '.' || domain.back() == '.' ||
      domain.front() == '-')
    return false;
  for (const char c : domain)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'))
      return false;
  return domain.find("..") == std::string::npos;
}

std::optional<Settings> settings(const Options& o, Report& report) {
  if (!o.board.empty()) {
    if (const dos::Status s = dos::enter_directory(o.board.c_str()); !s) {
      report.problem(kConfig, "cannot enter the board directory " + o.board + ": " + s.reason());
      return std::nullopt;
    }
  }
  Settings s;
  dos::Result<cfg::Config> c = cfg::load_config();
  if (!c) {
    report.problem(kConfig, "cannot read PTK.CFG in " + cli::board_here(o.board) + ": " + c.status().reason());
    return std::nullopt;
  }
  s.config = *c;
  if (const std::string why = cfg::refusal(s.config); !why.empty()) {
    report.problem(kConfig, "PTK.CFG in " + cli::board_here(o.board) + ": " + why);
    return std::nullopt;
  }
  // Read at the wrong length, a sender's record is another user's: the
  // mail would go out in that user's name, and the answers to them.
  if (const users::RecordLength length = users::weigh_record_length(s.config);
      length.wrong != users::RecordLength::Wrong::no) {
    report.problem(kConfig, users::wrong_reason(length) + ": nothing is sent until USER_REC_LEN in PTK.CFG is right");
    return std::nullopt;
  }

  s.board.domain = o.domain.empty() ? mailname() : o.domain;
  if (!plausible_domain(s.board.domain)) {
    report.problem(kConfig, s.board.domain.empty()
                                ? std::string("no mail domain: give --domain NAME or put it in ") + kMailname
                                : "the mail domain " + s.board.domain + " is no host name");
    return std::nullopt;
  }
  s.board.gateway = o.node;

  const dos::Result<std::optional<std::string>> networks = read_networks(s.config);
  if (!networks) {
    report.problem(kIoError, "cannot read NETWORKS.DAT: " + networks.status().reason());
    return std::nullopt;
  }
  const std::optional<Network> net = *networks ? gateway_network(**networks) : std::nullopt;
  s.net_dir = !o.net.empty() ? o.net : net ? net->dir : std::string(s.config.data_dir);
  if (s.net_dir.empty()) s.net_dir = ".";
  if (const char last = s.net_dir.back(); last != '\\' && last != '/' && last != ':') s.net_dir += '\\';
  if (o.board_node) {
    s.board.node = *o.board_node;
  } else if (net && net->sysnum != 0) {
    s.board.node = net->sysnum;
  } else {
    report.problem(kConfig, "no node number of this board: NETWORKS.DAT names none; give --board-node N");
    return std::nullopt;
  }
  if (const dos::Status u = dos::usable_directory(s.net_dir.c_str()); !u) {
    report.problem(kConfig, "the network directory " + s.net_dir + " cannot be used: " + u.reason());
    return std::nullopt;
  }
  s.files = node_files(s.net_dir, s.board.gateway);
  return s;
}

}  // namespace send
