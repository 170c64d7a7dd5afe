// SPDX-License-Identifier: Apache-2.0
// What the mapping shared by both hosts (file_map.cpp) asks of each host's
// file: the view dropped, mapped again at the file's size now, and pages
// given back.  Only platform/ includes this.
#pragma once

#include <cstdint>

#include "platform/file_map.h"

namespace dos::detail {

// Ends the view of `m`, if it has one.
void drop_view(FileMap& m);

// Maps `m`'s file again as far as it reaches now (and `m.limit`); false,
// with the reason in `m.err`, when that fails.
bool map_again(FileMap& m);

// Gives the pages of the view from `from` to `to` back to the system: read
// again, they come from the file.
void give_back(FileMap& m, std::uint64_t from, std::uint64_t to);

}  // namespace dos::detail
