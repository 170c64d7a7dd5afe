// SPDX-License-Identifier: Apache-2.0
// ptk_hash_speed: how fast the checksum of the records runs on this
// machine, in MB/s, on records of the delivery case's size and on notes.
// Each size is hashed over and over for about a tenth of a second, several
// times, and the fastest time is given: on a busy machine the others
// measure the machine.
//
//   ptk_hash_speed [--reps N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ptk/blake2b.h"

namespace {

using Clock = std::chrono::steady_clock;

// MB/s of the fastest of `reps` passes over `size` bytes.
double best_rate(std::size_t size, int reps, unsigned& sink) {
  std::string data(size, '\0');
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>(i * 131 + 7);
  const long per_pass = std::max(1L, static_cast<long>(400'000'000 / 4 / size));  // about 0.1 s at 1 GB/s
  double best = 0;
  for (int rep = 0; rep < reps; ++rep) {
    const Clock::time_point t0 = Clock::now();
    for (long i = 0; i < per_pass; ++i) {
      data[0] = static_cast<char>(i);  // no two digests alike, none left out
      sink += ptk::blake2b(data)[0];
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    best = std::max(best, static_cast<double>(per_pass) * static_cast<double>(size) / seconds / 1e6);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  int reps = 15;
  if (argc == 3 && std::strcmp(argv[1], "--reps") == 0) {
    reps = std::max(1, std::atoi(argv[2]));
  } else if (argc != 1) {
    std::fprintf(stderr, "Usage: ptk_hash_speed [--reps N]\n");
    return 2;
  }
  unsigned sink = 0;
  for (const std::size_t size : {std::size_t{4096}, std::size_t{112}, std::size_t{1} << 20}) {
    const double rate = best_rate(size, reps, sink);
    std::printf("BLAKE2b-256 of %7zu bytes: %6.0f MB/s, %8.2f us each\n", size, rate,
                static_cast<double>(size) / rate);
  }
  return sink == 0xffffffffu ? 1 : 0;  // keeps the digests from being optimised away
}
