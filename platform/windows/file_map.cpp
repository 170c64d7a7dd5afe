// SPDX-License-Identifier: Apache-2.0
// The mapping on Windows: one view of the file (CreateFileMapping,
// MapViewOfFile), mapped anew when the file has grown, and the guard
// against a file shortened under it.  PTK does not use it there: USER.LST
// is read in blocks (guard_mappings(Mapping::where_cheaper)), for two
// reasons.
//
// It is no cheaper, as measured under wine (docs/performance.md has the
// figures; not measured on Windows itself).
//
// And Windows keeps a mapped file from being shortened: SetEndOfFile below
// the end of a mapped view fails with ERROR_USER_MAPPED_FILE, for every
// program, as long as the view is mapped (seen under wine too), so the
// board's own rewrite of USER.LST would fail while PTK reads it.  Read in
// blocks, the list may be cut under a lookup, which then ends at the new
// end.
//
// Only what Windows does not see can cut a mapped file (a file server's
// other clients; under wine, a Linux program).  A touch of a page that has
// gone then raises an in-page error (wine reports an access violation);
// the handler that guard_mappings(Mapping::always) installs puts zero
// pages in place of the view and marks it, so the read reports the end of
// the file instead of ending the program, as on Linux.
#include <cerrno>

#include "platform/file_map.h"
#include "platform/file_map_host.h"
#include "platform/sequential_reader.h"
#include "platform/windows/io.h"

namespace dos {
namespace {

volatile LONG zeroed = 0;  // the view was given up for zero pages
PVOID handler = nullptr;
bool mapping = false;  // files are mapped (guard_mappings())

// A touch of a page of the view that the file no longer holds: the view
// replaced by zero pages at the same addresses, so the copy finishes, and
// the mark.  Anything else goes on to the handlers after us.
LONG CALLBACK on_page_error(EXCEPTION_POINTERS* e) {
  const EXCEPTION_RECORD* r = e->ExceptionRecord;
  if (r->ExceptionCode != EXCEPTION_IN_PAGE_ERROR && r->ExceptionCode != EXCEPTION_ACCESS_VIOLATION)
    return EXCEPTION_CONTINUE_SEARCH;
  if (r->NumberParameters < 2) return EXCEPTION_CONTINUE_SEARCH;
  auto* const at = reinterpret_cast<unsigned char*>(r->ExceptionInformation[1]);
  unsigned char* const base = detail::guarded_base;
  const std::size_t size = detail::guarded_size;
  if (base == nullptr || at < base || at >= base + size || zeroed != 0) return EXCEPTION_CONTINUE_SEARCH;
  if (!::UnmapViewOfFile(base)) return EXCEPTION_CONTINUE_SEARCH;
  if (::VirtualAlloc(base, size, MEM_RESERVE | MEM_COMMIT, PAGE_READONLY) != base) {
    // The addresses were taken in between: the fault takes its course.
    detail::guarded_base = nullptr;
    detail::guarded_size = 0;
    return EXCEPTION_CONTINUE_SEARCH;
  }
  ::InterlockedExchange(&zeroed, 1);
  detail::map_cut = 1;
  return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

Status guard_mappings(Mapping use) {
  mapping = false;
  if (use == Mapping::where_cheaper) return {};  // blocks: see above
  if (handler == nullptr) handler = ::AddVectoredExceptionHandler(1, on_page_error);
  if (handler == nullptr) return Status(ENOMEM, "cannot add the handler of a shortened mapping");
  mapping = true;
  return {};
}

Status map_file(FileMap& m, int fd, std::uint64_t limit) {
  m = FileMap{};
  m.fd = fd;
  m.limit = limit;
  const HANDLE file = win::handle_of(fd);
  if (file == INVALID_HANDLE_VALUE) return Status(EBADF);
  ::SetLastError(NO_ERROR);
  if (::GetFileType(file) != FILE_TYPE_DISK) {
    if (::GetLastError() != NO_ERROR) return last_error();
    return Status(ENODEV);
  }
  if (!mapping) return Status(ENODEV);
  const Result<std::uint64_t> size = detail::size_of(fd);
  if (!size) return size.status();
  return detail::map_first(m, *size);
}


namespace detail {

Result<const unsigned char*> map_view(int fd, std::uint64_t size) {
  const HANDLE section = ::CreateFileMappingA(win::handle_of(fd), nullptr, PAGE_READONLY,
                                              static_cast<DWORD>(size >> 32), static_cast<DWORD>(size & 0xFFFFFFFFu),
                                              nullptr);
  if (section == nullptr) return last_error();
  void* p = ::MapViewOfFile(section, FILE_MAP_READ, 0, 0, static_cast<SIZE_T>(size));
  const Status view_failure = p == nullptr ? last_error() : Status();
  // The view holds the section for as long as it is mapped.
  ::CloseHandle(section);
  if (p == nullptr) return view_failure;
  return static_cast<const unsigned char*>(p);
}

// A view the handler gave up for zero pages is freed as the memory it now is.
void unmap_view(const unsigned char* base, std::uint64_t /*size*/) {
  void* const p = const_cast<unsigned char*>(base);
  if (::InterlockedExchange(&zeroed, 0) != 0)
    ::VirtualFree(p, 0, MEM_RELEASE);
  else
    ::UnmapViewOfFile(p);
}

Result<std::uint64_t> size_of(int fd) { return win::file_size(win::handle_of(fd)); }

// The pages leave the working set: an unlocked range's unlock does that,
// and says it was not locked.
void give_back(const unsigned char* base, std::uint64_t from, std::uint64_t to) {
  if (!::VirtualUnlock(const_cast<unsigned char*>(base) + from, static_cast<SIZE_T>(to - from))) {
    // ERROR_NOT_LOCKED is the usual answer; otherwise they stay in the
    // working set until the view ends, and the same bytes are read.
  }
}

}  // namespace detail

}  // namespace dos
