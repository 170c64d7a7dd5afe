// SPDX-License-Identifier: Apache-2.0
// Whether a name is a regular file, asked without opening it: a FIFO that
// another program feeds must not be read, nor even opened, by a look that
// comes before the real reader.
#pragma once

namespace dos {

// Whether DOS path text `dos_path` names a regular file (found case-blind,
// through links).  False for anything else, and when there is nothing.
bool is_regular_file(const char* dos_path);

}  // namespace dos
