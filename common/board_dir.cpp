// SPDX-License-Identifier: Apache-2.0
#include "common/board_dir.h"

#include <filesystem>
#include <system_error>

#include "platform/dos_path.h"

namespace board_dir {

std::string enter(const std::string& board) {
  if (board.empty()) return {};
  if (const dos::Status s = dos::enter_directory(board.c_str()); !s)
    return "cannot enter the board directory " + board + ": " + s.reason();
  return {};
}

std::string here(const std::string& board) {
  std::error_code ec;
  const std::filesystem::path here = std::filesystem::current_path(ec);
  if (!ec) return here.string();
  return board.empty() ? std::string(".") : board;
}

}  // namespace board_dir
