// SPDX-License-Identifier: Apache-2.0
// The identity of a file named by DOS path text, the same on every host;
// what stands for it is the host's (posix/file_identity.cpp,
// windows/file_identity.cpp).
#include "platform/dos_path.h"
#include "platform/file_identity_host.h"

namespace dos {

Result<Identity> identity_of(const char* dos_path) {
  Result<std::string> host = host_path(dos_path);
  if (!host) return host.status();
  if (host->empty()) host->push_back('.');
  return identity_of_host(*host);
}

}  // namespace dos
