// SPDX-License-Identifier: Apache-2.0
#include "common/board_here.h"

#include <filesystem>
#include <system_error>

namespace cli {

std::string board_here(const std::string& board) {
  std::error_code ec;
  const std::filesystem::path here = std::filesystem::current_path(ec);
  // With an error_code, current_path reports failure, such as a directory since removed, instead
  // of throwing.
  if (!ec) return here.string();
  return board.empty() ? std::string(".") : board;
}

}  // namespace cli
