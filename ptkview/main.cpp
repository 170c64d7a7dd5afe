// SPDX-License-Identifier: Apache-2.0
// ptkview: lists the delivery records of a WWIV board's INTERNET.DAT, as the
// PTK mail tosser appends them, so that a sysop can see what was delivered
// to whom, and what is damaged, without a hex editor.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "common/command_line.h"
#include "platform/dos_path.h"
#include "platform/text_mode.h"
#include "ptkview/cp437.h"
#include "ptkview/listing.h"
#include "ptkview/record_reader.h"

namespace {

#ifdef _WIN32
// The C runtime's binary mode: its text mode would drop the CRs of a record
// and end the file at a Ctrl-Z.
constexpr int kOpenFlags = O_RDONLY | O_BINARY;
int lstat(const char* path, struct stat* st) { return ::stat(path, st); }  // no links to keep apart
// The host's separator, put between a directory and INTERNET.DAT; Windows
// takes '/' too, so a directory given with either needs none added.
constexpr char kSeparator = '\\';
#else
constexpr int kOpenFlags = O_RDONLY | O_CLOEXEC;
constexpr char kSeparator = '/';
#endif

constexpr int kWhole = 0;
constexpr int kFailed = 1;
constexpr int kDamaged = 2;

constexpr char kHelp[] =
    "Usage: ptkview [--colour=WHEN] [FILE | DIRECTORY | -]\n"
    "Lists the delivery records of INTERNET.DAT: for each its number, where it\n"
    "stands in the file, the WWIV user number, its length in bytes and its text\n"
    "as the board shows it.  A damaged record is marked DAMAGED and shown all\n"
    "the same.\n"
    "\n"
    "With no FILE, reads INTERNET.DAT in the current directory; with a\n"
    "DIRECTORY, INTERNET.DAT in it (in any case of its name); with -, standard\n"
    "input.\n"
    "\n"
    "  --colour=WHEN  WWIV colour codes as terminal colours: auto (when standard\n"
    "                 output is a terminal and NO_COLOR is not set), always or\n"
    "                 never; --color is the same\n"
    "  --help         this text\n"
    "  --version      the version\n"
    "\n"
    "Exit status: 0 when every record is whole, 2 when a record is damaged or an\n"
    "option is unknown, 1 when the file cannot be read or the command line is\n"
    "wrong otherwise; 0 too when there is no INTERNET.DAT yet, as no mail has been\n"
    "delivered.  The manual page is ptkview(1).\n";

constexpr cli::Program kProgram = {"ptkview", PTK_VERSION, kHelp};

enum class When { automatic, always, never };

struct Options {
  When colour = When::automatic;
  std::string target;  // empty: the current directory
  bool have_target = false;
};

int usage_error(const std::string& what) {
  std::fprintf(stderr, "ptkview: %s\nTry 'ptkview --help'.\n", what.c_str());
  return kFailed;
}

// Writes `text` to standard output; false when it cannot be written.
bool emit(const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

// INTERNET.DAT in `dir`, found case-blind as the tosser finds it.
std::string dat_in(const std::string& dir) {
  const bool ended = !dir.empty() && (dir.back() == '/' || dir.back() == kSeparator);
  std::string path = dir.empty() ? "INTERNET.DAT" : dir + (ended ? "" : std::string(1, kSeparator)) + "INTERNET.DAT";
  (void)dos::exact_then_case_blind(path, [](const std::string& name) -> dos::Result<int> {
    struct stat st;
    if (lstat(name.c_str(), &st) != 0) return dos::last_error();
    return 0;
  });
  return path;
}

// Whether a missing `path` is a board's INTERNET.DAT that no mail has
// made yet: named so (in any case), in a directory that is there.
bool no_mail_yet(const std::string& path) {
  const std::size_t slash = path.find_last_of(kSeparator == '/' ? "/" : "/\\");
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string upper;
  for (const char c : name) upper += dos::to_upper(c);
  if (upper != "INTERNET.DAT") return false;
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
  struct stat st;
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int list(int fd, const std::string& name, bool colour) {
  view::RecordReader reader(fd);
  view::RawRecord r;
  unsigned long records = 0;
  unsigned long damaged = 0;
  std::string out;
  dos::Result<bool> more = reader.next(r);
  for (; more && *more; more = reader.next(r)) {
    const auto damage = view::damage_of(r);
    if (!damage.empty()) ++damaged;
    out.clear();
    view::list_record(out, ++records, r, damage, colour);
    if (!emit(out)) break;
  }
  if (!more) {
    std::fflush(stdout);
    std::fprintf(stderr, "ptkview: cannot read %s: %s\n", name.c_str(), more.status().reason().c_str());
    return kFailed;
  }
  out.clear();
  view::list_summary(out, name, records, reader.bytes_read(), damaged, colour);
  emit(out);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "ptkview: cannot write the listing: %s\n", std::strerror(errno));
    return kFailed;
  }
  return damaged == 0 ? kWhole : kDamaged;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (!options_end && a == "--help") return cli::show_usage(kProgram);
    if (!options_end && a == "--version") return cli::show_version(kProgram);
    if (!options_end && (a.starts_with("--colour=") || a.starts_with("--color="))) {
      const std::string_view when = a.substr(a.find('=') + 1);
      if (when == "auto") o.colour = When::automatic;
      else if (when == "always") o.colour = When::always;
      else if (when == "never") o.colour = When::never;
      else return usage_error("--colour takes auto, always or never, not '" + std::string(when) + "'");
      continue;
    }
    if (!options_end && a == "--") {
      options_end = true;
      continue;
    }
    if (!options_end && (a == "--colour" || a == "--color"))
      return usage_error(std::string(a) + " needs its value: " + std::string(a) + "=auto, always or never");
    if (!options_end && a.size() > 1 && a[0] == '-') return cli::refuse(kProgram, a);
    if (o.have_target) return usage_error("one file at a time");
    o.target = a;
    o.have_target = true;
  }

  bool colour = o.colour == When::always;
  if (o.colour == When::automatic) {
    const char* no_colour = std::getenv("NO_COLOR");
#ifdef _WIN32
    // A Windows console shows colour sequences only where a program has
    // switched them on: --colour=always is for one that has.
    colour = false;
    (void)no_colour;
#else
    colour = ::isatty(STDOUT_FILENO) == 1 && (no_colour == nullptr || *no_colour == '\0');
#endif
  }

  if (const dos::Status s = view::load_cp437(); !s) {
    std::fprintf(stderr, "ptkview: cannot put code page 437 into UTF-8: %s\n", s.reason().c_str());
    return kFailed;
  }

#ifdef _WIN32
  if (o.have_target && o.target == "-" && ::_setmode(STDIN_FILENO, O_BINARY) < 0) {
    std::fprintf(stderr, "ptkview: cannot read standard input in binary mode: %s\n", std::strerror(errno));
    return kFailed;
  }
#endif
  if (o.have_target && o.target == "-") return list(STDIN_FILENO, "standard input", colour);

  std::string path = o.target;
  struct stat st;
  if (!o.have_target || (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) path = dat_in(path);
  int fd;
  do fd = ::open(path.c_str(), kOpenFlags);
  while (fd < 0 && errno == EINTR);
  if (fd < 0 && errno == ENOENT && no_mail_yet(path)) {
    // The tosser makes INTERNET.DAT with its first record.
    return emit(path + ": not there yet, so no mail has been delivered.\n") && std::fflush(stdout) == 0 ? kWhole
                                                                                                       : kFailed;
  }
  if (fd < 0) {
    std::fprintf(stderr, "ptkview: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
    return kFailed;
  }
  const int status = list(fd, path, colour);
  ::close(fd);
  return status;
}
