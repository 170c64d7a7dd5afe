// SPDX-License-Identifier: Apache-2.0
// board_report DIR: after a run on the sample board, tells how many messages
// were delivered (the records of DATA/INTERNET.DAT) and which stayed.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "common/command_line.h"
#include "tools/records.h"

namespace {

// Prints what a run left behind in a board's directory, without changing anything there. It first
// reads the delivered records and shows user, size and sender of each, with the sender cut out of
// the record's own text, then lists by name what is still in NETMAIL.
constexpr char kUsage[] =
    "Usage: board_report DIR\n"
    "After a run of the tosser on the sample board in DIR (see make_board), tells\n"
    "how many messages were delivered, the records of DIR/DATA/INTERNET.DAT with\n"
    "their users, sizes and senders, and which messages stayed in DIR/NETMAIL.\n"
    "\n"
    "  --help     this text\n"
    "  --version  the version\n";

constexpr cli::Program kProgram = {"board_report", PTK_VERSION, kUsage};

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> answered = cli::answer(kProgram, argc, argv)) return *answered;
  if (argc != 2) {
    std::fprintf(stderr, "usage: board_report DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  std::string trailing;
  const auto records = board::parse_records(board::read_file(dir + "/DATA/INTERNET.DAT"), trailing);
  std::printf("\n%zu message(s) delivered to DATA/INTERNET.DAT:\n", records.size());
  for (const auto& r : records) {
    const auto from = r.text.find("\x03" "4");
    const auto end = r.text.find("\x03" "1", from == std::string::npos ? 0 : from);
    const std::string sender =
        from == std::string::npos || end == std::string::npos ? "?" : r.text.substr(from + 2, end - from - 2);
    std::printf("  user %3u  %5zu bytes  from %s\n", r.user, r.text.size() + 2, sender.c_str());
  }
  if (!trailing.empty()) std::printf("  and %zu bytes of a damaged record\n", trailing.size());

  std::vector<std::string> left;
  std::error_code ec;
  for (std::filesystem::directory_iterator e(dir + "/NETMAIL", ec), end; !ec && e != end; e.increment(ec)) {
    const std::string name = e->path().filename().string();
    if (name[0] != '.') left.push_back(name);
  }
  std::sort(left.begin(), left.end());
  std::printf("%zu message(s) stayed in NETMAIL:", left.size());
  for (const auto& name : left) std::printf(" %s", name.c_str());
  std::printf("\n");
  return 0;
}
