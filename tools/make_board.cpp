// SPDX-License-Identifier: Apache-2.0
// make_board DIR: writes the sample board into DIR.
#include <cstdio>
#include <exception>

#include "tools/board_maker.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_board DIR\n");
    return 2;
  }
  try {
    board::make_sample(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_board: %s\n", e.what());
    return 1;
  }
  return 0;
}
