// SPDX-License-Identifier: Apache-2.0
// A file read whole, and bytes appended whole.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos_file.h"

namespace send {

// The rest of the open binary file `f`, to its end.
dos::Result<std::string> read_whole(dos::File& f);

// Appends `bytes` to the file DOS path text `dos_path` names (made when
// missing) and waits until they are on the disk.
dos::Status append_whole(const std::string& dos_path, std::string_view bytes);

}  // namespace send
