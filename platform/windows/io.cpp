// SPDX-License-Identifier: Apache-2.0
#include "platform/windows/io.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>

namespace dos {

// To be called straight after the call that failed: another Windows call in between, even a
// CloseHandle, may replace the code.
Status last_error(const char* step) { return win::status_of(::GetLastError(), step); }

std::string Status::host_words(unsigned long host_code) {
  char* text = nullptr;
  // Windows allocates the text itself and stores its address through the cast pointer, so it must
  // go back through LocalFree. Inserts such as %1 stay as they are, since no arguments are passed
  // for them.
  const DWORD n = ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                                   nullptr, static_cast<DWORD>(host_code), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                   reinterpret_cast<char*>(&text), 0, nullptr);
  std::string words = n > 0 && text != nullptr ? std::string(text, n) : std::string();
  if (text != nullptr) ::LocalFree(text);
  // The words go into a longer message, so "Access is denied. " becomes "Access is denied".
  while (!words.empty() && (words.back() == ' ' || words.back() == '.' || words.back() == '\r' || words.back() == '\n'))
    words.pop_back();
  if (words.empty()) words = "Windows error " + std::to_string(host_code);
  return words;
}

namespace win {

// Callers branch on these values: new_beside() tries another name on EEXIST, and end_of_links()
// takes ENOENT for a dangling link. Moving an error to another group changes what they do.
int errno_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_CURRENT_DIRECTORY:
      return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EAGAIN;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
      return ENOTSUP;
    default:
      return EIO;
  }
}

Status status_of(DWORD error, const char* step) {
  const int code = errno_of(error);
  // EIO and ENOTSUP each cover several Windows errors, so for these two the Windows code is kept
  // beside the errno value.
  if (code == EIO || code == ENOTSUP) return Status(code, static_cast<unsigned long>(error), step);
  return Status(code, step);
}

Result<HANDLE> open_file(const std::string& path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  const HANDLE h = ::CreateFileA(path.c_str(), access, share, nullptr, disposition, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) return last_error();
  return h;
}

Result<int> adopt(HANDLE h) {
  // Binary mode keeps the C runtime from translating line ends. From here the descriptor owns the
  // handle, which must then be closed through close_fd() and not by CloseHandle.
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_BINARY);
  if (fd < 0) {
    ::CloseHandle(h);
    return Status(EMFILE);
  }
  return fd;
}

// The handle is only lent. A failed lookup gives -1, which is INVALID_HANDLE_VALUE, the value
// map_file() tests for.
HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

Status close_fd(int fd) {
  // _close reports through errno, not GetLastError.
  if (::_close(fd) != 0) return Status(errno);
  return {};
}

Status write_whole(HANDLE h, const void* data, std::size_t size, bool at_end, const char* step) {
  const auto* p = static_cast<const unsigned char*>(data);
  while (size > 0) {
    // The count WriteFile takes is 32 bits wide; larger data goes in pieces of at most 1 GiB, and
    // a short write is carried on from where it stopped.
    const DWORD piece = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD n = 0;
    OVERLAPPED end = {};
    end.Offset = 0xFFFFFFFF;  // both halves all ones: at the end of the file
    end.OffsetHigh = 0xFFFFFFFF;
    // Without at_end no offset is passed, so the bytes go to the current file pointer, and pipes
    // and consoles can be written too.
    if (!::WriteFile(h, p, piece, &n, at_end ? &end : nullptr)) return last_error(step);
    if (n == 0) return Status(EIO, step);
    p += n;
    size -= n;
  }
  return {};
}

Result<std::size_t> read_some(HANDLE h, void* into, std::size_t size) {
  // More than 1 GiB is cut to one piece, so a count below `size` does not mean the end; only 0
  // does.
  const DWORD piece = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
  DWORD n = 0;
  if (!::ReadFile(h, into, piece, &n, nullptr)) {
    // A pipe whose writer has closed fails the read instead of giving 0 bytes; it is turned into
    // an ordinary end here.
    if (::GetLastError() == ERROR_BROKEN_PIPE) return std::size_t{0};
    return last_error();
  }
  return static_cast<std::size_t>(n);
}

Status read_exact_at(HANDLE h, void* into, std::size_t size, std::uint64_t offset) {
  LARGE_INTEGER zero = {}, was = {};
  // A move by zero only tells the position. It is needed because ReadFile on a synchronous handle
  // moves the file pointer even when given an offset.
  if (!::SetFilePointerEx(h, zero, &was, FILE_CURRENT)) return last_error();
  auto* p = static_cast<unsigned char*>(into);
  Status result;
  while (size > 0) {
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const DWORD piece = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD got = 0;
    if (!::ReadFile(h, p, piece, &got, &at)) {
      // Starting a read at or past the end fails with ERROR_HANDLE_EOF when an offset is given.
      // With 10 bytes wanted and 6 left, the first round gets 6 and the second ends here with EIO.
      result = ::GetLastError() == ERROR_HANDLE_EOF ? Status(EIO) : last_error();
      break;
    }
    if (got == 0) {
      result = Status(EIO);  // the file was cut while we read it
      break;
    }
    p += got;
    size -= got;
    offset += got;
  }
  // The pointer is put back after a failed read as well, which is why the loop breaks instead of
  // returning. A failure to restore it is reported only if the read went well, so the earlier
  // error is not hidden.
  if (!::SetFilePointerEx(h, was, nullptr, FILE_BEGIN) && result) return last_error();
  return result;
}

Result<std::uint64_t> file_size(HANDLE h) {
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(h, &size)) return last_error();
  return static_cast<std::uint64_t>(size.QuadPart > 0 ? size.QuadPart : 0);
}

}  // namespace win
}  // namespace dos
