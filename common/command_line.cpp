// SPDX-License-Identifier: Apache-2.0
#include "common/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/dos_path.h"

namespace cli {
namespace {

int write_out(const Program& p, const std::string& text) {
  // fwrite may only fill the buffer, so a full disk can first show at the flush.
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) return 0;
  // Kept at once, because the fprintf below may change errno.
  const int why = errno;
  std::fprintf(stderr, "%s: cannot write to standard output: %s\n", p.name, std::strerror(why));
  return 1;
}

}  // namespace

bool is_long_option(std::string_view arg) { return arg.starts_with("--"); }

int show_usage(const Program& p) { return write_out(p, p.usage); }

int show_version(const Program& p) { return write_out(p, std::string(p.name) + " " + p.version + "\n"); }

int refuse(const Program& p, std::string_view arg) {
  // The length is passed because a string_view need not end in a NUL.
  std::fprintf(stderr, "%s: unknown option %.*s (%s --help lists them)\n", p.name, static_cast<int>(arg.size()),
               arg.data(), p.name);
  return kUnknownOption;
}

std::optional<int> answer(const Program& p, int argc, const char* const* argv,
                          std::initializer_list<std::string_view> known, bool dos_help) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    // The first argument that decides wins: "--help --xyz" shows the usage, while "--xyz --help"
    // is refused.
    if (a == "--help" || (dos_help && (a == "/?" || a == "-?"))) return show_usage(p);
    if (a == "--version") return show_version(p);
    // Other words, those with a single dash included, are left for the program itself to judge.
    if (!is_long_option(a)) continue;
    bool knows = false;
    for (std::string_view k : known) knows = knows || a == k;
    if (!knows) return refuse(p, a);
  }
  return std::nullopt;
}

bool drive_mapping(std::string_view text, char& letter, std::string& dir) {
  // At least one character must follow the "=": "C=/srv" gives 'C' and "/srv", while "C=" is
  // refused. The letter is tested by handing drive_of a made-up "C:". On false, `letter` and `dir`
  // are left unset, so callers must not use them.
  if (text.size() < 3 || text[1] != '=' || dos::drive_of((std::string(text.substr(0, 1)) + ":").c_str()) == 0)
    return false;
  letter = text[0];
  dir = std::string(text.substr(2));
  return true;
}

bool map_drive_option(std::string_view text) {
  char letter;
  std::string dir;
  if (!drive_mapping(text, letter, dir)) return false;
  dos::map_drive(letter, dir);
  return true;
}

std::string refusal_line(std::string_view name, std::string_view why) {
  return std::string(name) + ": " + std::string(why) + " (" + std::string(name) + " --help lists the options)\n";
}

}  // namespace cli
