// SPDX-License-Identifier: Apache-2.0
#include "platform/regular_file.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/dos_path.h"

namespace dos {

bool is_regular_file(const char* dos_path) {
  Result<std::string> host = host_path(dos_path);
  if (!host) return false;
  std::error_code ec;
  // A missing name is the failure ENOENT, kept apart from one that is there but is something else,
  // say a directory, which is a plain false.
  const auto kind = [&](const std::string& name) -> Result<bool> {
    // status() follows links, so a dangling one counts as not found; with `ec` it reports errors
    // without throwing.
    const std::filesystem::file_status st = std::filesystem::status(name, ec);
    if (st.type() == std::filesystem::file_type::not_found) return Status(ENOENT);
    return st.type() == std::filesystem::file_type::regular;
  };
  const Result<bool> regular = exact_then_case_blind(*host, kind);
  return regular && *regular;
}

}  // namespace dos
