// SPDX-License-Identifier: Apache-2.0
// What each host does for file_identity.h.  Only the files of platform/
// include this.
#pragma once

#include <string>

#include "platform/file_identity.h"

namespace dos {

// The identity of the file or directory that host path `host` names (on
// Linux, or its name in another case when there is no such name).
Result<Identity> identity_of_host(std::string& host);

}  // namespace dos
