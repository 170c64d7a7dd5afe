// SPDX-License-Identifier: Apache-2.0
// The calls of the Windows back end that its files share, each reporting
// its failure as a Status.  Only the files of platform/ include this.
//
// A Windows error is given to the callers as the errno value that means
// the same (ERROR_FILE_NOT_FOUND is ENOENT, a sharing violation EAGAIN), so
// that what they test and what they print is the same as on Linux; an
// error with no such value is EIO, with the system's own words for it.
//
// A file open for a File is held as a C runtime descriptor that owns its
// HANDLE, so that File keeps the same shape on both hosts.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/status.h"

namespace dos::win {

// The errno value that stands for Windows error `error`, or EIO.
int errno_of(DWORD error);

// The Status of Windows error `error`.
Status status_of(DWORD error, const char* step = nullptr);

// CreateFileA; the handle, or the failure.
Result<HANDLE> open_file(const std::string& path, DWORD access, DWORD share, DWORD disposition,
                         DWORD flags = FILE_ATTRIBUTE_NORMAL);

// A descriptor that owns `h` from now on (h is closed on failure too).
Result<int> adopt(HANDLE h);

// The handle a descriptor of adopt() owns.
HANDLE handle_of(int fd);

// Closes a descriptor of adopt() with its handle.
Status close_fd(int fd);

// Writes all `size` bytes; with `at_end`, each write goes to the end of
// the file, wherever the file pointer is.
Status write_whole(HANDLE h, const void* data, std::size_t size, bool at_end, const char* step = nullptr);

// One ReadFile of at most `size` bytes: how many came (0 at the end, and
// at the end of a pipe whose writer has gone).
Result<std::size_t> read_some(HANDLE h, void* into, std::size_t size);

// Exactly `size` bytes at `offset`; EIO when the file ends before them.
// The file pointer stays where it was.
Status read_exact_at(HANDLE h, void* into, std::size_t size, std::uint64_t offset);

// The length of an open file.
Result<std::uint64_t> file_size(HANDLE h);

}  // namespace dos::win
