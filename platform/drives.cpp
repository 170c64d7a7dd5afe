// SPDX-License-Identifier: Apache-2.0
// Drive letters: mapped for the run by --drive, else by the environment.
#include "platform/drives_host.h"

#include <cstdlib>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/dos_path.h"
#include "platform/text_mode.h"

namespace dos {
namespace {

// Drives mapped on the command line, by upper-case letter.
std::unordered_map<char, std::string>& mapped_drives() {
  static std::unordered_map<char, std::string> d;
  return d;
}

}  // namespace

namespace detail {

const char* drive_directory(char letter) {
  auto& mapped = mapped_drives();
  if (auto it = mapped.find(letter); it != mapped.end() && !it->second.empty()) return it->second.c_str();
  char var[] = "PTK_DRIVE_?";
  var[sizeof var - 2] = letter;
  const char* dir = std::getenv(var);
  return dir != nullptr && *dir != '\0' ? dir : nullptr;
}

}  // namespace detail

void map_drive(char letter, std::string dir) {
  mapped_drives()[to_upper(letter)] = std::move(dir);
  detail::forget_resolved();  // what the drive held may have changed
}

char drive_of(const char* dos_path) {
  const char c = dos_path[0];
  if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) || dos_path[1] != ':') return 0;
  return to_upper(c);
}

std::string drive_source(char letter) {
  letter = to_upper(letter);
  auto& mapped = mapped_drives();
  if (auto it = mapped.find(letter); it != mapped.end() && !it->second.empty()) return "--drive";
  if (detail::drive_directory(letter) == nullptr) return "";
  return std::string("PTK_DRIVE_") + letter;
}

}  // namespace dos
