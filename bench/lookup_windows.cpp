// SPDX-License-Identifier: Apache-2.0
// ptk_lookup_time: times the lookup of an addressee nobody on the board
// is, on Windows, with USER.LST read through a mapping or in blocks.
//
//   ptk_lookup_time FOLDER map|block LOOKUPS [USERS]
//
// FOLDER gets a USER.LST of USERS users (32,766 unless told) of 1,024
// bytes when it has none.  Every lookup opens the list anew, as the tosser
// does for each message, and passes over all of it.  Prints the way, the
// lookups and the milliseconds a lookup took, as their median.  Running
// the two ways by turns, a run each, keeps the comparison fair.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/user_list.h"
#include "platform/sequential_reader.h"
#include "tools/board_maker.h"

namespace {

bool exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

int usage() {
  std::fputs("usage: ptk_lookup_time FOLDER map|block LOOKUPS [USERS]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) return usage();
  const std::string folder = argv[1];
  const bool map = std::strcmp(argv[2], "map") == 0;
  if (!map && std::strcmp(argv[2], "block") != 0) return usage();
  const int lookups = std::atoi(argv[3]);
  const int users = argc == 5 ? std::atoi(argv[4]) : 32766;
  if (lookups <= 0 || users <= 0 || users > 32766) return usage();

  const std::string list = folder + "\\USER.LST";
  if (!exists(list)) {
    std::vector<board::User> all;
    all.reserve(static_cast<std::size_t>(users));
    for (int i = 1; i <= users; ++i) all.push_back({"USER " + std::to_string(i), "Real Name " + std::to_string(i)});
    board::write_file(list, board::user_lst(all, 1024));
  }
  // The mapping, which PTK does not use on Windows, asked for; else blocks.
  if (map) {
    if (const dos::Status s = dos::guard_mappings(dos::Mapping::always); !s) {
      std::fprintf(stderr, "ptk_lookup_time: %s\n", s.reason().c_str());
      return 1;
    }
  }

  cfg::Config c;
  std::snprintf(c.data_dir, sizeof c.data_dir, "%s\\", folder.c_str());
  c.USER_REC_LEN = 1024;
  c.MAXUSERS = 32767;
  users::Watch quiet;
  LARGE_INTEGER frequency;
  if (!::QueryPerformanceFrequency(&frequency)) return 1;
  std::vector<double> ms;
  for (int i = 0; i < lookups; ++i) {
    LARGE_INTEGER t0, t1;
    ::QueryPerformanceCounter(&t0);
    const dos::Result<std::int16_t> found = users::find_user(c, "NOBODY AT ALL", quiet);
    ::QueryPerformanceCounter(&t1);
    if (!found || *found != 0) {
      std::fprintf(stderr, "ptk_lookup_time: the lookup failed\n");
      return 1;
    }
    ms.push_back(1000.0 * static_cast<double>(t1.QuadPart - t0.QuadPart) / static_cast<double>(frequency.QuadPart));
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%s %d %.3f\n", map ? "map" : "block", lookups, ms[ms.size() / 2]);
  return 0;
}
