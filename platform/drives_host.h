// SPDX-License-Identifier: Apache-2.0
// The drive letters of DOS path text and the host directories they stand
// for, shared by both back ends of dos_path.  Only platform/ includes this.
#pragma once

namespace dos::detail {

// The host directory that drive `letter` (upper case) is mapped to, by
// --drive or by its environment variable (PTK_DRIVE_C), or null.
const char* drive_directory(char letter);

// Drops what the back end has resolved through the drives' directories;
// called when a mapping changes.
void forget_resolved();

}  // namespace dos::detail
