// SPDX-License-Identifier: Apache-2.0
#include "common/dir_text.h"

#include "platform/dos_path.h"

namespace cfg {

std::string shown_dir(const char* dir) { return *dir != '\0' ? dir : "(the current directory)"; }

std::optional<std::string> host_dir(const char* dir) {
  const dos::Result<std::string> host = dos::host_path(dir);
  if (!host) return std::nullopt;
  std::string h = host->empty() ? std::string(".") : *host;
  while (h.size() > 1 && h.back() == '/') h.pop_back();
  return h;
}

std::string with_host_path(const char* dir, const std::string& here) {
  std::optional<std::string> h = host_dir(dir);
  if (!h) return shown_dir(dir);
  if (!here.empty() && !h->starts_with("/")) h = *h == "." ? here : here + "/" + *h;
  return shown_dir(dir) + " (" + *h + ")";
}

}  // namespace cfg
