// SPDX-License-Identifier: Apache-2.0
#include "bench/cases.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "bench/big_board.h"
#include "tests/wwiv/wwiv_board.h"
#include "tools/board_maker.h"

namespace bench {
namespace {

constexpr int kMaxUsers = 32767;
constexpr int kLookupMessages = 2000;
// The number of a board's messages plus one goes into its configuration as the maximum search,
// because the scan stops below that number.
constexpr int kDeliveryMessages = 10000;
constexpr std::size_t kDeliverySize = 4096;
constexpr std::size_t kRecLen = 1024;
// Fixed, so that boards made at different times hold the same bytes.
const std::string kDate = "22 Dec 26  18:00:00";

// Returns the whole file, or an empty string when it cannot be opened.
std::string board_file(const std::string& path) {
  std::string bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[1 << 16];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
    std::fclose(f);
  }
  return bytes;
}

// Sets only names and paths and makes the directories. The list state, arguments and userrec count
// keep their defaults until the caller changes them.
Case fresh(const std::string& base, const std::string& name, const std::string& title, bool lower) {
  Case c;
  c.title = title;
  c.dir = base + "/" + name;
  c.netmail = c.dir + (lower ? "/netmail" : "/NETMAIL");
  c.internet_dat = c.dir + (lower ? "/data/internet.dat" : "/DATA/INTERNET.DAT");
  c.user_lst = c.dir + (lower ? "/data/user.lst" : "/DATA/USER.LST");
  board::make_dir(c.netmail);
  board::make_dir(c.dir + (lower ? "/data" : "/DATA"));
  return c;
}

// The directories are given in capitals even when `lower` is set; that mismatch with the names on
// disk is what calls for the case-blind search.
void write_cfg(const Case& c, bool lower, int max_search) {
  board::write_file(c.dir + (lower ? "/ptk.cfg" : "/PTK.CFG"),
                    board::cfg("NETMAIL\\", "DATA\\", std::to_string(max_search), "Benchmark BBS",
                               std::to_string(kRecLen), std::to_string(kMaxUsers)));
}

}  // namespace

Case scan_case(const std::string& base, bool lower_case_names) {
  Case c = fresh(base, lower_case_names ? "scan-lower" : "scan",
                 lower_case_names ? "scan 32,766 numbers, names in lower case" : "scan 32,766 numbers, none there",
                 lower_case_names);
  write_cfg(c, lower_case_names, 32767);
  // With no messages there is nobody to look up, so ten users are enough.
  write_user_lst(c.user_lst, 10, kRecLen);
  return c;
}

std::string lookup_case_title(int users, ListState state, bool board_files) {
  return "lookup " + std::to_string(users) + " users, 2,000 by name" +
         (state == ListState::as_written ? ", USER.LST just written" : "") +
         (board_files ? ", CONFIG.DAT and NAMES.LST" : "");
}

Case lookup_case(const std::string& base, int users, ListState state, bool board_files) {
  Case c = fresh(base,
                 "lookup-" + std::to_string(users) + (state == ListState::as_written ? "-written" : "") +
                     (board_files ? "-files" : ""),
                 lookup_case_title(users, state, board_files), false);
  c.list_state = state;
  write_cfg(c, false, kLookupMessages + 1);
  write_user_lst(c.user_lst, users, kRecLen);
  if (board_files) {
    write_names_lst(c.dir + "/DATA/NAMES.LST", users);
    board::write_file(c.dir + "/CONFIG.DAT", wwiv_board::config_dat("DATA\\", static_cast<int>(kRecLen), kMaxUsers));
  }
  const int searched = std::min(users, kMaxUsers - 1);
  for (int i = 0; i < kLookupMessages; ++i) {
    std::string to;
    if (i % 10 == 9) {
      to = nobody(i);
      c.userrecs += searched;
    } else {
      const int k = 1 + static_cast<int>((2L * i + 1) * (users - 1) / (2L * kLookupMessages));
      to = addressee_for(k);
      c.userrecs += k;
    }
    c.messages.emplace_back(std::to_string(i + 1) + ".MSG",
                            board::message("gateway@example.org", to, "Mail by name", kDate,
                                           board::gateway_text({"Hello " + to + ".", "Bye"})));
  }
  c.reads_user_list = true;
  return c;
}

Case delivery_case(const std::string& base) {
  Case c = fresh(base, "delivery", "delivery 10,000 messages of 4 KB by number", false);
  write_cfg(c, false, kDeliveryMessages + 1);
  write_user_lst(c.user_lst, 255, kRecLen);
  const std::string text = text_of_size(kDeliverySize);
  // Numbers cycle through 1 to 255, the users that the record's single user byte can name: message
  // 255 goes to user 255 and message 256 to user 1.
  for (int n = 1; n <= kDeliveryMessages; ++n)
    c.messages.emplace_back(std::to_string(n) + ".MSG",
                            board::message("gateway@example.org", std::to_string((n - 1) % 255 + 1),
                                           "Mail by number", kDate, text));
  // Checks the header size that text_of_size assumes against a message really built.
  if (c.messages.back().second.size() != kDeliverySize) throw std::logic_error("a delivery message is not 4 KB");
  return c;
}

namespace {

// Does not return; main catches the exception, prints it and exits with status 1.
void fail(const std::string& what, const std::string& path) {
  throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

// Drops the file from memory and reads it back in order.
void read_back(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) fail("cannot open", path);
  // The kernel drops only pages already on disk, which is why restore syncs first. A length of 0
  // means up to the end of the file.
  if (::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) != 0) fail("cannot drop from memory", path);
  static char block[1 << 20];
  ssize_t n;
  // The bytes are not used; reading them is what brings the file back into memory.
  while ((n = ::read(fd, block, sizeof block)) > 0) {
  }
  ::close(fd);
  if (n < 0) fail("cannot read", path);
}

// Writes the file anew with its own bytes, in one piece.
void write_anew(const std::string& path) {
  // Written beside the list and renamed over it, so the path names a new file whose pages come
  // from this one write.
  board::write_file(path + ".new", board_file(path));
  if (::rename((path + ".new").c_str(), path.c_str()) != 0) fail("cannot rename over", path);
}

}  // namespace

// The order matters. A list written anew must come before the sync, or its flushing would fall
// into the timed run; a list read back must come after it, since unflushed pages stay in memory.
void restore(const Case& c) {
  // Clears all that is there, so each run starts with message files equally new, whether or not
  // the last run deleted them.
  for (const std::string& name : messages_left(c)) ::unlink((c.netmail + "/" + name).c_str());
  for (const auto& [name, bytes] : c.messages) board::write_file(c.netmail + "/" + name, bytes);
  // A missing file is fine: it is absent before the first run and after one that delivered
  // nothing.
  if (::unlink(c.internet_dat.c_str()) != 0 && errno != ENOENT) fail("cannot remove", c.internet_dat);
  if (c.list_state == ListState::as_written) write_anew(c.user_lst);
  ::sync();
  if (c.list_state == ListState::read_back) read_back(c.user_lst);
}

std::vector<std::string> messages_left(const Case& c) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(c.netmail.c_str())) {
    while (const dirent* e = ::readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    ::closedir(d);
  }
  // readdir promises no order, and callers compare these lists with ==. The order is by text, so
  // "10.MSG" comes before "2.MSG".
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace bench
