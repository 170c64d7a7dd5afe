// SPDX-License-Identifier: Apache-2.0
// ptkview: lists the delivery records of a WWIV board's INTERNET.DAT, as the
// PTK mail tosser appends them, so that a sysop can see what was delivered
// to whom, and what is damaged, without a hex editor.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "common/command_line.h"
#include "platform/charset.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/dos_stdout.h"
#include "platform/text_mode.h"
#include "ptkview/listing.h"
#include "ptkview/record_reader.h"

namespace {

// The host's separator, put between a directory and INTERNET.DAT; Windows
// takes '/' too, so a directory given with either needs none added.
constexpr char kSeparator = std::filesystem::path::preferred_separator;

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

constexpr cli::Program kProgram = {
    .name = "ptkview", .version = PTK_VERSION, .usage = kHelp, .manners = cli::Manners::viewer};

enum class When { automatic, always, never };

struct Options {
  When colour = When::automatic;
  std::string target;  // empty: the current directory
  bool have_target = false;
};

// Writes `text` to standard output; false when it cannot be written.
bool emit(const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

// Opens INTERNET.DAT in `dir`, found case-blind as the tosser finds it;
// `path` names what was opened, or tried.
dos::Result<dos::File> open_dat_in(const std::string& dir, std::string& path) {
  const bool ended = !dir.empty() && (dir.back() == '/' || dir.back() == kSeparator);
  path = dir.empty() ? "INTERNET.DAT" : dir + (ended ? "" : std::string(1, kSeparator)) + "INTERNET.DAT";
  return dos::exact_then_case_blind(path,
                                    [](const std::string& name) { return dos::open_host(name, dos::Mode::binary); });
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
  std::error_code ec;
  return std::filesystem::is_directory(dir, ec);
}

int list(dos::File& file, const std::string& name, bool colour) {
  view::RecordReader reader(file);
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

// The command line, in the viewer's manners (common/command_line.h).
cli::Asked read_options(int argc, const char* const* argv, Options& o) {
  const auto colour = [&o](std::string_view when) -> std::string {
    if (when == "auto") o.colour = When::automatic;
    else if (when == "always") o.colour = When::always;
    else if (when == "never") o.colour = When::never;
    else return "--colour takes auto, always or never, not '" + std::string(when) + "'";
    return {};
  };
  constexpr char kWhen[] = "auto, always or never";
  const cli::Option options[] = {{"colour", kWhen, colour}, {"color", kWhen, colour}};
  return cli::read(kProgram, options, argc, argv, [&o](std::string_view arg) -> std::string {
    if (o.have_target) return "one file at a time";
    o.target = arg;
    o.have_target = true;
    return {};
  });
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (const cli::Asked asked = read_options(argc, argv, o); asked.what != cli::Asked::What::run)
    return cli::answer(kProgram, asked);

  bool colour = o.colour == When::always;
  if (o.colour == When::automatic) {
    const char* no_colour = std::getenv("NO_COLOR");
    colour = dos::out_shows_colours() && (no_colour == nullptr || *no_colour == '\0');
  }

  // Each record's text goes through the platform's code page 437 table.
  if (const dos::Status& s = dos::cp437_utf8().status(); !s) {
    std::fprintf(stderr, "ptkview: cannot put code page 437 into UTF-8: %s\n", s.reason().c_str());
    return kFailed;
  }

  if (o.have_target && o.target == "-") {
    dos::Result<dos::File> in = dos::standard_input();
    if (!in) {
      std::fprintf(stderr, "ptkview: cannot read standard input: %s\n", in.status().reason().c_str());
      return kFailed;
    }
    return list(*in, "standard input", colour);
  }

  std::string path = o.target;
  std::error_code ec;
  dos::Result<dos::File> file = !o.have_target || std::filesystem::is_directory(path, ec)
                                    ? open_dat_in(o.target, path)
                                    : dos::open_host(path, dos::Mode::binary);
  if (!file && file.status().code() == ENOENT && no_mail_yet(path)) {
    // The tosser makes INTERNET.DAT with its first record.
    return emit(path + ": not there yet, so no mail has been delivered.\n") && std::fflush(stdout) == 0 ? kWhole
                                                                                                       : kFailed;
  }
  if (!file) {
    std::fprintf(stderr, "ptkview: cannot open %s: %s\n", path.c_str(), file.status().reason().c_str());
    return kFailed;
  }
  return list(*file, path, colour);
}
