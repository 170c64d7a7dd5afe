// SPDX-License-Identifier: Apache-2.0
// A run killed while it appended a record can leave the record's beginning
// at the end of INTERNET.DAT: the kernel copies a long write a page at a
// time, and a kill lands between two pages.  The message of that record was
// not deleted, so the next run writes the record again; the piece must go
// first, or it would run into the next record and the board would show
// that mail to the wrong user.
//
// Records hold no NUL but their last byte, so a piece can only be among the
// bytes after the file's last NUL.  Those bytes are taken for a piece of
// ours when they are
//   - a user byte and then the record's opening, or the part of it that
//     was written; a lone user byte only right after a record of ours, since
//     a lone byte after anyone else's NUL may be theirs;
//   - or bytes someone else left there, then a user byte and the whole
//     opening (our first record after a file that did not end in a NUL).
// Anything else after the last NUL is left as it is.
#pragma once

#include <cstdint>

#include "platform/dos_file.h"

namespace ptk {

// The length INTERNET.DAT, open in `f` with read access and `size` bytes
// long, should have before a record is appended: `size`, or less when the
// file ends in a piece of a record.
dos::Result<std::uint64_t> whole_length(const dos::File& f, std::uint64_t size);

}  // namespace ptk
