// SPDX-License-Identifier: Apache-2.0
// ptk_floor WAY: the work that any tosser run must do on the board in the
// current directory, done the cheapest way and nothing more.  It reads
// PTK.CFG, opens every message number from 1 below the maximum search,
// reads each header, finds the addressee in USER.LST (a fresh open and a
// pass from user 1 for every name) and, for users 1 to 255, appends a
// record with one write, flushes it to disk and deletes the message.  It
// prints nothing, converts no text and formats no number beyond the file
// names; WAY says how USER.LST is read (floor_user_list.h).  With --write N
// it also writes N bytes to standard output in blocks of 64 KB, as many as
// a run at debug level 2 prints, without putting any of them together.
//
// Names are found case-blind as on the board: a directory or PTK.CFG by one
// listing of its parent, a message file under another case by one listing
// of the netmail directory.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bench/floor_user_list.h"
#include "common/command_line.h"

namespace {

using floor_run::Way;

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// The lower-cased names of a directory, sorted, and the names as on disk.
struct Listing {
  std::vector<std::pair<std::string, std::string>> names;
  bool read = false;
  void load(const std::string& dir) {
    read = true;
    if (DIR* d = ::opendir(dir.empty() ? "." : dir.c_str())) {
      while (const dirent* e = ::readdir(d)) names.emplace_back(lower(e->d_name), e->d_name);
      ::closedir(d);
    }
    std::sort(names.begin(), names.end());
  }
  const std::string* find(const std::string& name) const {
    const std::string key = lower(name);
    auto it = std::lower_bound(names.begin(), names.end(), std::make_pair(key, std::string()));
    return it != names.end() && it->first == key ? &it->second : nullptr;
  }
};

// `dir` + `name`, with the name as it is on disk.
std::string on_disk(const std::string& dir, const std::string& name) {
  if (::access((dir + name).c_str(), F_OK) == 0) return dir + name;
  Listing l;
  l.load(dir);
  const std::string* found = l.find(name);
  return dir + (found ? *found : name);
}

// A directory prefix as PTK.CFG writes it ("NETMAIL\"), relative to the
// board, as a host directory ending in '/'.
std::string host_dir(const std::string& dos) {
  std::string dir, part;
  for (char c : dos) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) dir = on_disk(dir, part) + "/";
      part.clear();
    } else {
      part += c;
    }
  }
  return dir;
}

int to_int(const char* s) {  // the decimal rule of a numeric addressee
  while (*s == ' ' || (*s >= 9 && *s <= 13)) ++s;
  const bool minus = *s == '-';
  if (*s == '-' || *s == '+') ++s;
  unsigned v = 0;
  while (*s >= '0' && *s <= '9') v = v * 10 + static_cast<unsigned>(*s++ - '0');
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(minus ? 0u - v : v));
}

// "n.MSG" without printf.
std::size_t message_name(char* out, int n) {
  char digits[8];
  std::size_t len = 0;
  do digits[len++] = static_cast<char>('0' + n % 10);
  while ((n /= 10) != 0);
  for (std::size_t i = 0; i < len; ++i) out[i] = digits[len - 1 - i];
  std::memcpy(out + len, ".MSG", 5);
  return len + 4;
}

struct Board {
  std::string netmail, data, user_lst, internet_dat;
  int max_search = 0, reclen = 0, maxusers = 0;
};

bool load(Board& b) {
  const std::string cfg = on_disk("", "PTK.CFG");
  const int fd = ::open(cfg.c_str(), O_RDONLY);
  if (fd < 0) return false;
  char text[4096];
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (n <= 0) return false;
  std::vector<std::string> lines(1);
  for (ssize_t i = 0; i < n && lines.size() <= 6; ++i) {
    if (text[i] == '\n') lines.emplace_back();
    else if (text[i] != '\r') lines.back() += text[i];
  }
  lines.resize(6);
  b.netmail = host_dir(lines[0]);
  b.data = host_dir(lines[1]);
  b.max_search = to_int(lines[2].c_str());
  b.reclen = to_int(lines[4].c_str());
  b.maxusers = to_int(lines[5].c_str());
  b.user_lst = on_disk(b.data, "USER.LST");
  b.internet_dat = on_disk(b.data, "INTERNET.DAT");
  return true;
}

// Writes `count` bytes to standard output in blocks of 64 KB.
void write_bytes(long long count) {
  static char block[1 << 16];
  std::memset(block, 'x', sizeof block);
  while (count > 0) {
    const std::size_t n = count < static_cast<long long>(sizeof block) ? static_cast<std::size_t>(count) : sizeof block;
    const ssize_t w = ::write(1, block, n);
    if (w <= 0) std::exit(1);
    count -= w;
  }
}

constexpr char kUsage[] =
    "Usage: ptk_floor pread|block|window|map [--write N]\n"
    "In the board's directory: the work any tosser run must do on that board,\n"
    "done the cheapest way and nothing more, for the benchmark to measure the\n"
    "tosser against.  The way names how USER.LST is read: a positioned read per\n"
    "user record, 64 KB blocks, a moving mapped window or the whole list mapped.\n"
    "\n"
    "  --write N  also write N bytes to standard output, in blocks of 64 KB\n"
    "  --help     this text\n"
    "  --version  the version\n";

constexpr cli::Program kProgram = {"ptk_floor", PTK_VERSION, kUsage};

const char kHead[] = "\x03" "1Your mail from \x03" "4\x03" "1 has arrived via INTERNET.\r\n\r";
const char kTail[] = "\x03" "7\r\n\r---Postwick mail tosser\x03" "0\r\n\r";

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> answered = cli::answer(kProgram, argc, argv, {"--write"})) return *answered;
  Way way;
  const bool write = argc == 4 && std::strcmp(argv[2], "--write") == 0;
  if ((argc != 2 && !write) || !floor_run::way_named(argv[1], way)) {
    std::fprintf(stderr, "usage: ptk_floor pread|block|window|map [--write N]  (in the board's directory)\n");
    return 2;
  }
  Board b;
  if (!load(b)) return 1;

  static char msg[1 << 16];
  static char record[(1 << 16) + 256];
  char path[256];
  std::memcpy(path, b.netmail.data(), b.netmail.size());
  char* const name = path + b.netmail.size();
  Listing netmail;  // read at the first message not found under its own name

  for (int n = 1; n < b.max_search; ++n) {
    const std::size_t len = message_name(name, n);
    const char* opened = path;
    std::string other_case;
    int in = ::open(path, O_RDONLY);
    if (in < 0) {
      if (!netmail.read) netmail.load(b.netmail);
      const std::string* other = netmail.find(std::string(name, len));
      if (other == nullptr) continue;
      other_case = b.netmail + *other;
      opened = other_case.c_str();
      in = ::open(opened, O_RDONLY);
      if (in < 0) continue;
    }
    ssize_t got = ::read(in, msg, sizeof msg);
    if (got < 0) got = 0;
    char to[37] = {};
    if (got >= 72) std::memcpy(to, msg + 36, 36);
    int user = to_int(to);
    if (user == 0) {
      char wanted[80] = {};
      for (std::size_t i = 0; to[i]; ++i) {
        char c = to[i] == '.' ? ' ' : to[i];
        wanted[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
      }
      const int list = ::open(b.user_lst.c_str(), O_RDONLY);
      if (list >= 0) {
        user = floor_run::find_user(list, way, wanted, b.reclen, b.maxusers);
        ::close(list);
      }
    }
    if (user < 1 || user > 255) {
      ::close(in);
      continue;
    }
    const int out = ::open(b.internet_dat.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0666);
    if (out < 0) return 1;
    // The record: user byte, notice, the text from byte 218 as it is, signature, NUL.
    std::size_t at = 0;
    record[at++] = static_cast<char>(user);
    std::memcpy(record + at, kHead, sizeof kHead - 1);
    at += sizeof kHead - 1;
    if (got > 218) {
      std::memcpy(record + at, msg + 218, static_cast<std::size_t>(got - 218));
      at += static_cast<std::size_t>(got - 218);
    }
    std::memcpy(record + at, kTail, sizeof kTail);
    at += sizeof kTail;  // with its NUL
    if (::write(out, record, at) != static_cast<ssize_t>(at) || ::fsync(out) != 0) return 1;
    ::close(in);
    ::close(out);
    ::unlink(opened);
  }
  if (write) write_bytes(std::atoll(argv[3]));
  return 0;
}
